// The SMB client as a caller of its device sees it.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "smb/client/device.h"
#include "support/bytes.h"

namespace smb {

inline void PrintTo(Error error, std::ostream* out) { *out << "error " << int(error); }

}  // namespace smb

namespace test {

// Keeps the client up. Declare it before every SmbClient.
class SmbRunning {
 public:
  SmbRunning();
  SmbRunning(const SmbRunning&) = delete;
  SmbRunning& operator=(const SmbRunning&) = delete;
  ~SmbRunning();
};

struct SmbAddress {
  std::array<uint8_t, 4> host = {127, 0, 0, 1};
  uint16_t port = 445;
};

// The name is encoded as RFC 1001 asks.
Bytes netbiosAddress(const SmbAddress& address, std::string_view name);

struct SmbReply {
  smb::Error error{};
  uint32_t status = 0;
  Bytes words;
  Bytes bytes;
};

struct SmbTransaction {
  std::string name;  // empty for TRANSACTION2
  std::vector<uint16_t> setup;
  Bytes parameters;
  Bytes data;
  uint16_t parameterLimit = 64;
  uint16_t dataLimit = 60000;
};

struct SmbTransactionReply {
  smb::Error error{};
  uint32_t status = 0;
  Bytes parameters;
  Bytes data;
};

// One open minor of the device. What returns no error throws.
class SmbClient {
 public:
  SmbClient();
  SmbClient(const SmbClient&) = delete;
  SmbClient& operator=(const SmbClient&) = delete;
  // A test may have closed the minor already.
  ~SmbClient() { static_cast<void>(smb::smb_device_close(minor_)); }

  smb::DeviceNumber minor() const { return minor_; }
  smb::Error control(smb::Control command, void* argument = nullptr) const {
    return smb::smb_device_control(minor_, command, argument);
  }

  // The server is called SERVER, and this machine SCANNER.
  smb::Error negotiate(const SmbAddress& server);
  smb::Error logOn(uint32_t flags = 0, std::string_view user = "alice",
                   std::string_view password = "Password",
                   std::string_view domain = "OFFICE") const;
  smb::Error connectTree(std::string_view share, smb::ShareType type = smb::ShareType::Disk) const;

  // All three in one.
  void connect(const SmbAddress& server, std::string_view share = "scans",
               smb::ShareType type = smb::ShareType::Disk);

  bool isConnected() const;
  uint32_t circuitFlags() const;
  std::string serverOs() const;

  SmbReply request(uint8_t command, const Bytes& words, const Bytes& bytes = {},
                   uint32_t replyRoom = 4096) const;
  SmbTransactionReply transact(const SmbTransaction& transaction) const;

  // Opens a file or a pipe for reading and writing, and creates a file that does not exist.
  uint16_t open(std::u16string_view name) const;
  void close(uint16_t fileId) const;

  // Both cut `bytes` to what was moved.
  smb::Error read(uint16_t fileId, uint64_t offset, Bytes& bytes) const;
  smb::Error write(uint16_t fileId, uint64_t offset, Bytes& bytes) const;

  // What negotiate() passes, apart from addresses and names, and gets back.
  smb::NegotiateRecord negotiation;

 private:
  smb::Error transfer(smb::Control command, uint16_t fileId, uint64_t offset, Bytes& bytes) const;

  smb::DeviceNumber minor_ = 1;
};

}  // namespace test
