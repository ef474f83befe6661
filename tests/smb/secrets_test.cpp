// What a logon leaves in the memory that the client gives back. A program of its own, because it
// watches every block that is freed.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "smb/support/commands.h"
#include "smb/support/password_hashes.h"
#include "smb/support/relay.h"
#include "smb/support/samba.h"
#include "smb/support/wire.h"
#include "support/watched_heap.h"

namespace {

using namespace test;
using smb::circuit_flag::kNtlmResponses;
using testing::IsEmpty;

// In a NetBIOS packet.
constexpr size_t kCommandOffset = 4 + 4;
constexpr size_t kFlags2HighByte = 4 + 11;
constexpr size_t kSecurityModeOffset = 4 + 32 + 1 + 2;  // of a negotiate reply
constexpr uint8_t kExtendedSecurity = 0x08;
constexpr uint8_t kEncryptedPasswords = 0x02;

// The password itself, in UCS-2 too, and its hashes.
const auto kSecrets = [] {
  std::vector<std::pair<const char*, Bytes>> secrets = {
      {"the password", bytesOf("Password")},
      {"the password in UCS-2", ucs2(u"Password")},
  };
  secrets.insert(secrets.end(), std::begin(kHashesOfThePassword), std::end(kHashesOfThePassword));
  return secrets;
}();

struct Logon {
  const char* name;
  Samba::Signing signing;
  // What the relay takes out of the negotiate: extended security from the request, so that the
  // server takes passwords the old way, and encrypted passwords from the reply, so that the
  // client sends its password as it stands. Samba then refuses it as an LM response.
  bool hidesExtendedSecurity;
  bool hidesEncryption;
  uint32_t flags;
  smb::Error result;
};

const Logon kLogons[] = {
    {"plain", Samba::Signing::Optional, true, true, 0, smb::Error::Authentication},
    {"NTLM", Samba::Signing::Optional, true, false, 0, smb::Error::None},
    {"NTLM in NTLMSSP", Samba::Signing::Mandatory, false, false, kNtlmResponses, smb::Error::None},
    {"NTLMv2 in NTLMSSP", Samba::Signing::Mandatory, false, false, 0, smb::Error::None},
};

// Passes packets on with `bits` cleared in the byte at `offset` of a negotiate. The relay's own
// copies of what passes through it are no concern.
Relay::Hook clearingInNegotiate(size_t offset, uint8_t bits) {
  return [=](Bytes& packet, Connection& receiver) {
    WatchedHeap::spareThisThread();
    if (packet[kCommandOffset] == command::kNegotiate) packet[offset] &= ~bits;
    receiver.send(packet);
    return true;
  };
}

void passOn(Relay& relay, const Logon& logon) {
  relay.onRequest(
      clearingInNegotiate(kFlags2HighByte, logon.hidesExtendedSecurity ? kExtendedSecurity : 0));
  relay.onReply(
      clearingInNegotiate(kSecurityModeOffset, logon.hidesEncryption ? kEncryptedPasswords : 0));
}

// What freed memory holds of the secrets after a logon, from the client's start to its stop, so
// that the client has given back all that it had.
std::vector<std::string> secretsLeftBy(const Logon& logon, const Relay& relay) {
  const WatchedHeap heap;
  {
    const SmbRunning running;
    SmbClient client;
    EXPECT_EQ(client.negotiate(relay.address()), smb::Error::None);
    EXPECT_EQ(client.logOn(logon.flags), logon.result);
    if (!failed(logon.result)) {
      EXPECT_EQ(client.connectTree("scans"), smb::Error::None);
      EXPECT_EQ(client.request(command::kQueryDisk, {}).error, smb::Error::None);
    }
  }
  std::vector<std::string> left;
  for (const auto& [name, secret] : kSecrets) {
    if (heap.holdsFreed(secret)) left.emplace_back(name);
  }
  return left;
}

TEST(FreedMemory, HoldsNoPasswordNorHashOfOneAfterALogon) {
  for (const auto& [name, secret] : kSecrets) {
    const WatchedHeap heap;
    { const Bytes copy = secret; }
    ASSERT_TRUE(heap.holdsFreed(secret)) << "the search does not find " << name;
  }

  for (const Logon& logon : kLogons) {
    const Samba samba(logon.signing);
    Relay relay(samba.address());
    passOn(relay, logon);
    EXPECT_THAT(secretsLeftBy(logon, relay), IsEmpty()) << "after a logon " << logon.name;
  }
}

}  // namespace
