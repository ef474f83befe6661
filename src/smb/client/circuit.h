// A virtual circuit, which is one connection and one session to one server as one user, and a
// share, which is one tree connection on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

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
  std::string password;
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
  std::string serverName;
  std::string localName;
  NetbiosAddress serverAddress;
  std::optional<NetbiosAddress> localAddress;
  uint32_t ownerId = 0;
  std::chrono::seconds timeout{30};  // of a request that is given none
  std::chrono::seconds reconnectTimeout{};
  const ConnectOptions* connectOptions = nullptr;  // only while the first negotiate runs

  uint32_t flags = 0;  // of circuit_flag
  bool cancelled = false;
  bool loggingOn = false;  // the credentials are those of a session setup that is under way
  Credentials credentials;
  ServerFacts server;
  Signing signing;

  uint32_t number = 0;
  uint16_t userId = kNoId;
  uint16_t headerFlags2 = kInitialFlags2;
  uint16_t nextMid = 0;
  std::set<uint16_t> midsInUse;

  // The largest request, and the largest payloads of a read and a write.
  size_t transmitMax = 0;
  size_t readMax = 0;
  size_t writeMax = 0;

  std::unique_ptr<NetbiosSession> transport;  // only the I/O thread changes it
  IoThread io{*this};

  bool has(uint32_t flag) const { return flags & flag; }
  bool signs() const { return headerFlags2 & flags2::kSignatures; }
  Charset charset() const {
    return headerFlags2 & flags2::kUnicode ? Charset::Unicode : Charset::Oem;
  }
};

struct Share : ConnectionObject {
  std::string name;
  ShareType type = ShareType::Disk;
  uint16_t treeId = kNoId;
  bool connected = false;  // it has had a tree id
  bool reconnecting = false;

  // A reconnect goes on for as long as some share is mounted or in use. It connects only the
  // mounted ones again.
  unsigned mountCount = 0;
  bool inUse = false;

  // Its requests fail rather than wait for a long reconnect.
  bool expiresRequests = false;

  Circuit& circuit() const { return static_cast<Circuit&>(*parent); }
};

inline const std::string& smb_circuit_password(const Circuit& circuit) {
  return circuit.credentials.password;
}

inline const std::string& smb_share_circuit_password(const Share& share) {
  return smb_circuit_password(share.circuit());
}

}  // namespace smb
