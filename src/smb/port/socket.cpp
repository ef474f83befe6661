// The system's sockets never block here. Time-outs are waits on the library's own clock.
#include "smb/port/socket.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "primitives/scope_exit.h"
#include "smb/port/debug_print.h"

namespace smb {

using platform::NetError;
using platform::NetResult;

struct SocketRecord {
  // Only the thread that uses the socket touches these three, also while it has given up the
  // global lock.
  platform::Socket native;
  std::optional<Duration> sendTimeout;
  std::optional<Duration> receiveTimeout;

  std::function<void()> upcall KF_GUARDED_BY(globalLock());
  bool connected KF_GUARDED_BY(globalLock()) = false;

  // The watcher waits for a socket as long as one of these is set.
  bool wantsData KF_GUARDED_BY(globalLock()) = false;
  bool connecting KF_GUARDED_BY(globalLock()) = false;
};

namespace {

// So that a failure that lasts does not keep a processor busy.
constexpr auto kPauseAfterFailure = std::chrono::milliseconds(100);

constexpr std::array<uint8_t, 4> kLoopback = {127, 0, 0, 1};
constexpr size_t kUsualSockets = 64;

struct Watcher {
  // A byte sent from one to the other ends the watcher's wait.
  platform::Socket wakeSender;
  platform::Socket wakeReceiver;

  std::vector<SocketRecord*> sockets KF_GUARDED_BY(globalLock());

  // Of the round in hand, and the watcher's own. Room is set aside, so that a lack of memory does
  // not stop the upcalls.
  std::vector<SocketRecord*> watched;
  std::vector<platform::SocketWatch> watches;

  bool exit KF_GUARDED_BY(globalLock()) = false;
  KernelThread* thread = nullptr;
};

// Also the channel that is woken at the end of each of the watcher's rounds.
constinit Watcher* watcher = nullptr;

constexpr std::pair<NetError, Error> kNativeErrors[] = {
    {NetError::None, Error::None},
    {NetError::WouldBlock, Error::WouldBlock},
    {NetError::AlreadyInProgress, Error::AlreadyInProgress},
    {NetError::TimedOut, Error::TimedOut},
    {NetError::AccessDenied, Error::AccessDenied},
    {NetError::NoBuffers, Error::NoBuffers},
    {NetError::TooManySockets, Error::TooManyFiles},
    {NetError::NotASocket, Error::NotASocket},
    {NetError::BadPointer, Error::BadAddress},
    {NetError::InvalidArgument, Error::InvalidArgument},
    {NetError::MessageTooLong, Error::MessageTooLong},
    {NetError::AlreadyConnected, Error::AlreadyConnected},
    {NetError::OptionNotSupported, Error::OptionNotSupported},
    {NetError::ProtocolNotSupported, Error::ProtocolNotSupported},
    {NetError::SocketTypeNotSupported, Error::SocketTypeNotSupported},
    {NetError::OperationNotSupported, Error::NotSupported},
    {NetError::FamilyNotSupported, Error::FamilyNotSupported},
    {NetError::AddressInUse, Error::AddressInUse},
    {NetError::AddressNotAvailable, Error::AddressNotAvailable},
    {NetError::NetworkDown, Error::NetworkDown},
    {NetError::NetworkUnreachable, Error::NetworkUnreachable},
    {NetError::NetworkReset, Error::NetworkReset},
    {NetError::ConnectionAborted, Error::ConnectionAborted},
    {NetError::ConnectionReset, Error::ConnectionReset},
    {NetError::ConnectionRefused, Error::ConnectionRefused},
    {NetError::NotConnected, Error::NotConnected},
    {NetError::ShutDown, Error::ShutDown},
    {NetError::HostDown, Error::HostDown},
    {NetError::HostUnreachable, Error::HostUnreachable},
};

Error smbpi_native_error(NetResult result) {
  for (const auto& [native, error] : kNativeErrors) {
    if (native == result.error) return error;
  }
  debugPrint("Unknown native error %d", result.code);
  return Error::InvalidArgument;
}

platform::Endpoint smbpi_to_native_sockaddr(const SocketAddress& address) {
  platform::Endpoint endpoint{.port = address.port};
  std::ranges::copy(address.host, endpoint.address.begin());
  return endpoint;
}

NetResult openNonBlocking(platform::Socket& socket, platform::Transport transport) {
  const NetResult result = socket.open(platform::Family::IPv4, transport);
  return result.ok() ? socket.setBlocking(false) : result;
}

NetResult openWakePair(Watcher& pair) {
  platform::Endpoint address = smbpi_to_native_sockaddr({.host = kLoopback});
  NetResult result = openNonBlocking(pair.wakeReceiver, platform::Transport::Udp);
  if (result.ok()) result = pair.wakeReceiver.bind(address);
  if (result.ok()) result = pair.wakeReceiver.localEndpoint(address);
  if (result.ok()) result = openNonBlocking(pair.wakeSender, platform::Transport::Udp);
  if (result.ok()) result = pair.wakeSender.connect(address);
  return result;
}

void smbp_socket_wakeup_upcall_thread() {
  constexpr uint8_t kByte[1] = {};
  size_t sent = 0;
  if (!watcher->wakeSender.send(kByte, sent).ok()) {
    debugPrint("smbp_socket_wakeup_upcall_thread: cannot write socket");
  }
}

void readWakeByte() {
  uint8_t byte[1];
  size_t received = 0;
  if (!watcher->wakeReceiver.receive(byte, received).ok()) {
    debugPrint("smbp_socket_upcall_thread: error reading dummy");
  }
}

// A connect whose outcome cannot be read has failed.
NetResult outcomeOfConnect(platform::Socket& socket) {
  NetResult outcome;
  const NetResult result = socket.takePendingError(outcome);
  return result.ok() ? outcome : result;
}

void finishConnect(SocketRecord& socket) KF_REQUIRES(globalLock()) {
  const NetResult outcome = outcomeOfConnect(socket.native);
  socket.connecting = false;
  socket.connected = outcome.ok();
  if (!socket.connected) debugPrint("smbp_socket_upcall_thread: connect failed: %d", outcome.code);
}

// A socket that is watched lives to the end of the round: smbp_sock_close waits for that.
void watchOneRound() KF_REQUIRES(globalLock()) {
  auto& watched = watcher->watched;
  auto& watches = watcher->watches;
  watched.clear();
  watches.clear();
  for (SocketRecord* socket : watcher->sockets) {
    if (!socket->wantsData && !socket->connecting) continue;
    watched.push_back(socket);
    watches.push_back({&socket->native, socket->wantsData, socket->connecting});
  }
  watches.push_back({.socket = &watcher->wakeReceiver, .wantRead = true});
  NetResult result;
  {
    const Unlocked others(globalLock());
    result = platform::Socket::wait(watches, {});
  }
  if (!result.ok()) {
    debugPrint("smbp_socket_upcall_thread: select error");
    return smbp_usleep(kPauseAfterFailure);
  }
  if (watches.back().readable) readWakeByte();
  for (size_t i = 0; i < watched.size(); ++i) {
    SocketRecord& socket = *watched[i];
    if (watches[i].readable) socket.wantsData = false;
    if (watches[i].writable) finishConnect(socket);
    if ((watches[i].readable || watches[i].writable) && socket.upcall) socket.upcall();
  }
}

void smbp_socket_upcall_thread() KF_REQUIRES(globalLock()) {
  assertGlobalLockHeld("thread");
  while (!watcher->exit) {
    try {
      watchOneRound();
    } catch (const std::bad_alloc&) {
      debugPrint("smbp_socket_upcall_thread: unable to allocate memory for socket upcall");
      smbp_usleep(kPauseAfterFailure);
    }
    smbp_wakeup(watcher);
  }
}

void stopWatching(SocketRecord& socket) KF_REQUIRES(globalLock()) {
  if (!socket.wantsData && !socket.connecting) return;
  socket.wantsData = socket.connecting = false;
  smbp_socket_wakeup_upcall_thread();
  sleepOn(watcher);
}

// These three give up the global lock, and touch nothing that another thread writes.
NetResult awaitConnect(SocketRecord& socket) KF_REQUIRES(globalLock()) {
  const Unlocked others(globalLock());
  platform::SocketWatch watch{.socket = &socket.native, .wantWrite = true};
  const NetResult result = platform::Socket::wait({&watch, 1}, {});
  return result.ok() ? outcomeOfConnect(socket.native) : result;
}

NetResult sendAll(SocketRecord& socket, ByteView& bytes) KF_REQUIRES(globalLock()) {
  const Unlocked others(globalLock());
  platform::SocketWatch watch{.socket = &socket.native, .wantWrite = true};
  NetResult result;
  while (result.ok() && !bytes.empty()) {
    size_t sent = 0;
    result = socket.native.send(bytes, sent);
    if (result.ok() && sent == 0) result = {NetError::ConnectionReset};
    if (result.error == NetError::WouldBlock) {
      result = platform::Socket::wait({&watch, 1}, socket.sendTimeout);
    }
    bytes = bytes.subspan(sent);
  }
  return result;
}

NetResult receiveInto(SocketRecord& socket, std::span<const std::span<uint8_t>> segments, Wait wait,
                      size_t& total) KF_REQUIRES(globalLock()) {
  const Unlocked others(globalLock());
  platform::SocketWatch watch{.socket = &socket.native, .wantRead = true};
  for (std::span<uint8_t> rest : segments) {
    while (!rest.empty()) {
      size_t received = 0;
      NetResult result = socket.native.receive(rest, received);
      total += received;
      if (result.ok() && (received == 0 || wait != Wait::ForAll)) return result;
      if (result.error == NetError::WouldBlock && wait != Wait::No) {
        result = platform::Socket::wait({&watch, 1}, socket.receiveTimeout);
      }
      if (!result.ok()) return result;
      rest = rest.subspan(received);
    }
  }
  return {};
}

// Every socket service runs under the global lock, and only while the layer is started.
bool isServing(const char* service) KF_REQUIRES(globalLock()) { return isInitialised(service); }

}  // namespace

Error startSocketLayer() {
  if (!platform::startSockets().ok()) return Error::OutOfMemory;
  primitives::ScopeExit undo([] {
    delete std::exchange(watcher, nullptr);
    platform::stopSockets();
  });
  watcher = new Watcher;
  watcher->watched.reserve(kUsualSockets);
  watcher->watches.reserve(kUsualSockets + 1);
  if (const NetResult result = openWakePair(*watcher); !result.ok()) {
    return smbpi_native_error(result);
  }
  if (failed(smbp_kernel_thread_start(smbp_socket_upcall_thread, watcher->thread))) {
    return Error::OutOfMemory;
  }
  undo.dismiss();
  return Error::None;
}

void smbp_sock_cleanup() {
  if (!watcher->sockets.empty()) debugPrint("smbp_sock_cleanup: still have upcalls for sockets");
  watcher->exit = true;
  smbp_socket_wakeup_upcall_thread();
  // The kernel is still up, and the watcher was started.
  static_cast<void>(smbp_kernel_thread_wait(watcher->thread));
  delete std::exchange(watcher, nullptr);
  platform::stopSockets();
}

Error smbp_sock_socket(std::function<void()> upcall, Socket& socket) {
  if (!isServing(__func__)) return Error::NoDevice;
  Socket created(new SocketRecord{.upcall = std::move(upcall)});
  const NetResult result = openNonBlocking(created->native, platform::Transport::Tcp);
  if (!result.ok()) return smbpi_native_error(result);
  watcher->sockets.push_back(created.get());
  socket = std::move(created);
  return Error::None;
}

void smbp_sock_close(SocketRecord* socket) {
  assertGlobalLockHeld("deleter");
  const std::unique_ptr<SocketRecord> owner(socket);
  if (!isServing(__func__)) return;
  socket->upcall = nullptr;
  stopWatching(*socket);
  std::erase(watcher->sockets, socket);
}

Error smbp_sock_setsockopt(SocketRecord& socket, SocketOption option, int value) {
  if (!isServing(__func__)) return Error::NoDevice;
  const auto setNative = [&](platform::SocketOption native) {
    return smbpi_native_error(socket.native.setOption(native, value));
  };
  const auto setTimeout = [&](std::optional<Duration>& timeout) {
    timeout = std::chrono::milliseconds(value);
    if (value == 0) timeout.reset();
    return Error::None;
  };
  switch (option) {
    case SocketOption::NoDelay:
      return setNative(platform::SocketOption::NoDelay);
    case SocketOption::KeepAlive:
      return setNative(platform::SocketOption::KeepAlive);
    case SocketOption::SendBuffer:
      return setNative(platform::SocketOption::SendBufferSize);
    case SocketOption::ReceiveBuffer:
      return setNative(platform::SocketOption::ReceiveBufferSize);
    case SocketOption::SendTimeout:
      return setTimeout(socket.sendTimeout);
    case SocketOption::ReceiveTimeout:
      return setTimeout(socket.receiveTimeout);
  }
  return Error::InvalidArgument;
}

Error smbp_sock_connect(SocketRecord& socket, const SocketAddress& peer, Wait wait) {
  if (!isServing(__func__)) return Error::NoDevice;
  if (peer.family != SocketAddress::kIPv4 || peer.length != SocketAddress::kLength) {
    return Error::InvalidArgument;
  }
  if (socket.connected) return Error::AlreadyInProgress;
  if (socket.connecting) return Error::InProgress;

  NetResult result = socket.native.connect(smbpi_to_native_sockaddr(peer));
  if (result.error == NetError::WouldBlock && wait != Wait::No) result = awaitConnect(socket);
  socket.connected = result.ok();
  socket.connecting = result.error == NetError::WouldBlock;
  if (!socket.connecting) return smbpi_native_error(result);
  smbp_socket_wakeup_upcall_thread();
  return Error::InProgress;
}

Error smbp_sock_connectwait(SocketRecord& socket, Duration limit) {
  SocketRecord* const sockets[] = {&socket};
  if (const Error error = smbp_sock_connectwait_any(sockets, limit); failed(error)) return error;
  return smbp_sock_connectstate(socket);
}

Error smbp_sock_connectwait_any(std::span<SocketRecord* const> sockets, Duration limit) {
  if (!isServing(__func__)) return Error::NoDevice;
  // A connect only ever ends, so that one has ended when fewer are still under way.
  const auto connecting = [sockets]() KF_REQUIRES(globalLock()) {
    size_t count = 0;
    for (const SocketRecord* socket : sockets) count += socket && socket->connecting;
    return count;
  };
  const auto atFirst = connecting();
  const Instant deadline = smbp_uptime() + limit;
  while (atFirst > 0 && connecting() == atFirst && smbp_uptime() < deadline) {
    sleepOn(watcher, deadline - smbp_uptime());
  }
  return Error::None;
}

Error smbp_sock_connectstate(const SocketRecord& socket) {
  if (socket.connected) return Error::None;
  return socket.connecting ? Error::InProgress : Error::NotConnected;
}

bool smbp_sock_isconnected(const SocketRecord* socket) {
  return isServing(__func__) && socket && socket->connected;
}

Error smbp_sock_sendmbuf(SocketRecord& socket, Packet packet) {
  if (!isServing(__func__)) return Error::NoDevice;
  if (!socket.connected) return Error::NotConnected;
  const auto bytes = flatten<SecretBytes>(packet.get());
  ByteView rest = bytes;
  const NetResult result = sendAll(socket, rest);
  if (!result.ok() && rest.size() < bytes.size()) socket.connected = false;
  return smbpi_native_error(result);
}

Error smbp_sock_receive(SocketRecord& socket, std::span<const std::span<uint8_t>> segments,
                        Wait wait, size_t& received) {
  received = 0;
  if (!isServing(__func__)) return Error::NoDevice;
  if (segments.empty() || segments.front().empty()) return Error::InvalidArgument;
  if (!socket.connected) return Error::NotConnected;
  if (wait == Wait::No && socket.wantsData) return Error::WouldBlock;
  stopWatching(socket);

  const NetResult result = receiveInto(socket, segments, wait, received);
  if (received > 0) return Error::None;
  if (result.error == NetError::WouldBlock) {
    socket.wantsData = true;
    smbp_socket_wakeup_upcall_thread();
  }
  // Without a wait, the time-out is the system's: it has given up the connection.
  return result.error == NetError::TimedOut && wait != Wait::No ? Error::WouldBlock
                                                                : smbpi_native_error(result);
}

Error smbp_sock_receivembuf(SocketRecord& socket, size_t length, Wait wait, Packet& received) {
  Packet piece = mbuf_alloc_plain();
  if (length > mbuf_capacity(*piece)) mbuf_attach_external(*piece, length);
  const std::span<uint8_t> room[] = {piece->area.first(length)};
  size_t count = 0;
  const Error error = smbp_sock_receive(socket, room, wait, count);
  mbuf_set_length(*piece, count);
  received = failed(error) ? nullptr : std::move(piece);
  return error;
}

Error smbp_sock_shutdown(SocketRecord& socket, Directions directions) {
  if (!isServing(__func__)) return Error::NoDevice;
  if (!socket.connected) return Error::NotConnected;
  if (directions != Directions::Send) stopWatching(socket);
  return smbpi_native_error(socket.native.shutDown(directions));
}

}  // namespace smb
