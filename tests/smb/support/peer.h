// The server's end of a connection, for tests that play the server or stand between it and the
// client. Everything here blocks, and throws when it cannot go on. A wait for the other end ends
// the test program, saying what it waited for, once the longest wait of a test has passed.
#pragma once

#include <optional>
#include <span>

#include "platform/socket.h"
#include "smb/support/smb_client.h"
#include "support/wait_core.h"

namespace test {

platform::Endpoint endpointOf(const SmbAddress& address);

// A NetBIOS packet of that type.
Bytes framed(const Bytes& body, uint8_t type = 0);

class Connection {
 public:
  Connection() = default;
  explicit Connection(platform::Socket socket);

  // The next NetBIOS packet with its header; none when the other side has hung up.
  std::optional<Bytes> receivePacket();

  // What the other side no longer takes is dropped.
  void send(std::span<const uint8_t> bytes);

  const platform::Socket& socket() const { return socket_; }
  void close() { socket_.close(); }

 private:
  bool receive(std::span<uint8_t> buffer);

  platform::Socket socket_;
};

// Needs the client running, for the system's sockets.
class Listener {
 public:
  // On a loopback address of its own, so that no other test takes its place once it has closed.
  Listener();
  explicit Listener(const SmbAddress& address);

  const SmbAddress& address() const { return address_; }
  const platform::Socket& socket() const { return socket_; }
  Connection accept();
  // Without a bound, for a server whose clients come when they will.
  Connection acceptWhenever();
  void close() { socket_.close(); }

 private:
  platform::Socket socket_;
  SmbAddress address_;
};

Connection connectTo(const SmbAddress& address);

// An SMB message, without its NetBIOS header.
struct Message {
  uint8_t command() const { return all.at(4); }
  uint16_t flags2() const;
  uint16_t treeId() const;
  uint16_t userId() const;
  uint16_t mid() const;
  Bytes words() const;
  Bytes bytes() const;

  Bytes all;
};

struct Reply {
  Bytes words;
  Bytes bytes;
  uint32_t status = 0;
  uint16_t flags2 = 0x4001;
  uint16_t treeId = 7;
  uint16_t userId = 100;

  // The whole message.
  Bytes to(const Message& request) const;
};

}  // namespace test
