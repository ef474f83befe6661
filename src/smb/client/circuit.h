// A virtual circuit, which is one connection and one session to one server as one user, and a
// share, which is one tree connection on it. Like every record of the client, they are touched
// only under the global lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "smb/client/connection_object.h"
#include "smb/client/device_records.h"
#include "smb/client/io_thread.h"
#include "smb/client/netbios_session.h"
#include "smb/client/protocol.h"
#include "smb/client/unicode.h"

namespace smb {

// The password stays for as long as the circuit does, since a reconnect logs on again.
struct Credentials {
  std::string userName;
  std::string ntlmV2UserName;
  SecretBytes password;  // UTF-8, as the caller gave it
  std::string domain;
  std::string clientPrincipal;
};

// What the server has said about itself.
struct ServerFacts {
  uint32_t capabilities = 0;
  uint32_t maxBuffer = 0;
  uint16_t maxOutstanding = 0;
  uint32_t sessionKey = 0;
  Challenge challenge{};
  bool offerTaken = false;  // of security mechanisms, in the first negotiate
  std::string principal;
  std::string operatingSystem;
  std::string lanManager;

  bool can(uint32_t any) const { return capabilities & any; }
  Charset charset() const { return can(capability::kUnicode) ? Charset::Unicode : Charset::Oem; }
};

// The requests that it has signed share it, since their replies may be read after a reconnect.
using SigningKey = std::shared_ptr<const SecretBytes>;

struct Signing {
  SigningKey key;  // null until a session setup has made one
  uint32_t sequence = 0;
};

// How the caller of a negotiate steers its connect.
struct ConnectOptions {
  bool interrupted = false;
  bool alsoTry139 = false;
};

constexpr uint16_t kInitialFlags2 =
    flags2::kUnicode | flags2::kExtendedSecurity | flags2::kLongNames;

struct Circuit : ConnectionObject {
  std::string serverName KF_GUARDED_BY(globalLock());
  std::string localName KF_GUARDED_BY(globalLock());
  NetbiosAddress serverAddress KF_GUARDED_BY(globalLock());
  std::optional<NetbiosAddress> localAddress KF_GUARDED_BY(globalLock());
  uint32_t ownerId KF_GUARDED_BY(globalLock()) = 0;
  // Of a request that is given none.
  std::chrono::seconds timeout KF_GUARDED_BY(globalLock()){30};
  std::chrono::seconds reconnectTimeout KF_GUARDED_BY(globalLock()){};
  // Only while the first negotiate runs.
  const ConnectOptions* connectOptions KF_GUARDED_BY(globalLock()) = nullptr;

  // Of circuit_flag.
  uint32_t flags KF_GUARDED_BY(globalLock()) = 0;
  bool cancelled KF_GUARDED_BY(globalLock()) = false;
  // The credentials are those of a session setup that is under way.
  bool loggingOn KF_GUARDED_BY(globalLock()) = false;
  Credentials credentials KF_GUARDED_BY(globalLock());
  ServerFacts server KF_GUARDED_BY(globalLock());
  Signing signing KF_GUARDED_BY(globalLock());

  uint32_t number KF_GUARDED_BY(globalLock()) = 0;
  uint16_t userId KF_GUARDED_BY(globalLock()) = kNoId;
  uint16_t headerFlags2 KF_GUARDED_BY(globalLock()) = kInitialFlags2;
  uint16_t nextMid KF_GUARDED_BY(globalLock()) = 0;
  std::set<uint16_t> midsInUse KF_GUARDED_BY(globalLock());

  // The largest request, and the largest payloads of a read and a write.
  size_t transmitMax KF_GUARDED_BY(globalLock()) = 0;
  size_t readMax KF_GUARDED_BY(globalLock()) = 0;
  size_t writeMax KF_GUARDED_BY(globalLock()) = 0;

  // Only the I/O thread changes it.
  std::unique_ptr<NetbiosSession> transport KF_GUARDED_BY(globalLock());
  IoThread io{*this};

  bool has(uint32_t flag) const KF_REQUIRES(globalLock()) { return flags & flag; }
  bool signs() const KF_REQUIRES(globalLock()) { return headerFlags2 & flags2::kSignatures; }
  Charset charset() const KF_REQUIRES(globalLock()) {
    return headerFlags2 & flags2::kUnicode ? Charset::Unicode : Charset::Oem;
  }
};

struct Share : ConnectionObject {
  std::string name KF_GUARDED_BY(globalLock());
  ShareType type KF_GUARDED_BY(globalLock()) = ShareType::Disk;
  uint16_t treeId KF_GUARDED_BY(globalLock()) = kNoId;
  // It has had a tree id.
  bool connected KF_GUARDED_BY(globalLock()) = false;
  bool reconnecting KF_GUARDED_BY(globalLock()) = false;

  // A reconnect goes on for as long as some share is mounted or in use. It connects only the
  // mounted ones again.
  unsigned mountCount KF_GUARDED_BY(globalLock()) = 0;
  bool inUse KF_GUARDED_BY(globalLock()) = false;

  // Its requests fail rather than wait for a long reconnect.
  bool expiresRequests KF_GUARDED_BY(globalLock()) = false;

  Circuit& circuit() const { return static_cast<Circuit&>(*parent); }
};

inline std::string_view smb_circuit_password(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  return textOf(circuit.credentials.password);
}

inline std::string_view smb_share_circuit_password(const Share& share) KF_REQUIRES(globalLock()) {
  return smb_circuit_password(share.circuit());
}

}  // namespace smb
