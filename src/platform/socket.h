// TCP and UDP sockets, and name lookup. No call raises a signal or is ended by one, and no socket
// is inherited by a child process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace platform {

// The system's socket errors, by name.
enum class NetError {
  None,
  Other,
  WouldBlock,  // also a connect that has begun and not yet ended
  AlreadyInProgress,
  TimedOut,
  AccessDenied,
  NoBuffers,
  TooManySockets,
  NotASocket,
  BadPointer,
  InvalidArgument,
  MessageTooLong,
  AlreadyConnected,
  OptionNotSupported,
  ProtocolNotSupported,
  SocketTypeNotSupported,
  OperationNotSupported,
  FamilyNotSupported,
  AddressInUse,
  AddressNotAvailable,
  NetworkDown,
  NetworkUnreachable,
  NetworkReset,
  ConnectionAborted,
  ConnectionReset,
  ConnectionRefused,
  NotConnected,
  ShutDown,  // also a broken pipe
  HostDown,
  HostUnreachable,
  NameNotFound,
};

struct [[nodiscard]] NetResult {
  NetError error = NetError::None;
  int code = 0;  // the system's own number, for log lines

  bool ok() const { return error == NetError::None; }
};

enum class Family { IPv4, IPv6 };
enum class Transport { Tcp, Udp };
enum class Directions { Receive, Send, Both };

struct Endpoint {
  Family family = Family::IPv4;
  std::array<uint8_t, 16> address{};  // network order; IPv4 uses the first four bytes
  uint16_t port = 0;
  uint32_t scope = 0;

  bool operator==(const Endpoint&) const = default;
};

// Sockets work between a successful start and its stop. The pairs nest.
NetResult startSockets();
void stopSockets();

// The latest failure of a socket call on this thread.
NetResult lastNetError();

enum class SocketOption {
  ReuseAddress,
  KeepAlive,
  NoDelay,
  SendBufferSize,
  ReceiveBufferSize,
  TimeToLive
};

struct SocketWatch;

// Owns one socket. One thread may send while another receives, waits or shuts it down; open and
// close need it to themselves.
class Socket {
 public:
  Socket() = default;
  Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}
  Socket& operator=(Socket&& other) noexcept {
    Socket old(std::move(other));
    std::swap(handle_, old.handle_);
    return *this;
  }
  ~Socket() { close(); }

  // A new socket blocks. One that was held before is closed, but only on success.
  NetResult open(Family family, Transport transport);
  bool isOpen() const { return handle_ != kClosed; }
  void close();

  NetResult setBlocking(bool blocking);
  NetResult setOption(SocketOption option, int value);

  // IPv4 multicast. An interface is named by its address; ports are ignored.
  NetResult joinGroup(const Endpoint& group, const Endpoint& via);
  NetResult setMulticastInterface(const Endpoint& via);
  NetResult setMulticastTimeToLive(uint8_t hops);

  NetResult bind(const Endpoint& local);
  NetResult listen();
  NetResult accept(Socket& connection);
  NetResult connect(const Endpoint& peer);
  NetResult shutDown(Directions directions);

  // Takes the error that is pending on the socket, such as how a non-blocking connect ended.
  NetResult takePendingError(NetResult& pending);
  NetResult localEndpoint(Endpoint& local) const;

  // Each moves what it can at once, and sets its count to 0 on failure. Receiving 0 bytes from a
  // TCP socket with success means that the peer has closed its side.
  NetResult send(std::span<const uint8_t> bytes, size_t& sent);
  NetResult receive(std::span<uint8_t> buffer, size_t& received);

  // For a blocking socket that was just found writable: send would wait for room for every byte.
  NetResult sendWhatFits(std::span<const uint8_t> bytes, size_t& sent);

  NetResult sendTo(std::span<const uint8_t> datagram, const Endpoint& peer);
  NetResult receiveFrom(std::span<uint8_t> buffer, size_t& received, Endpoint& peer);

  // Waits until one of the sockets is ready, or answers TimedOut. Without a limit it waits for
  // good.
  static NetResult wait(std::span<SocketWatch> watches, std::optional<Duration> limit);

 private:
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;
};

// A socket that has failed counts as ready for whatever was wanted of it.
struct SocketWatch {
  const Socket* socket = nullptr;
  bool wantRead = false;
  bool wantWrite = false;
  bool readable = false;
  bool writable = false;
};

struct NameQuery {
  const char* host = nullptr;  // one of the two may be null
  const char* service = nullptr;
  std::optional<Family> family;
  std::optional<Transport> transport;
  bool numericHost = false;
  bool numericService = false;
};

struct NameAnswer {
  Endpoint endpoint;
  std::optional<Transport> transport;  // none when the answer names no protocol
};

// Answers of other families and protocols than ours are left out.
NetResult lookUpName(const NameQuery& query, std::vector<NameAnswer>& answers);

}  // namespace platform
