// The two systems' socket calls differ in little; native_socket.h of each evens that out.
#include "platform/socket.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "native_socket.h"
#include "platform/short_list.h"
#include "platform/socket_address.h"

namespace platform {
namespace {

NetResult resultOf(int status) { return status < 0 ? lastNetError() : NetResult{}; }

// Repeats a call that a signal has ended.
auto uninterrupted(auto call) {
  auto result = call();
  while (result < 0 && native::wasInterrupted()) result = call();
  return result;
}

NetResult transfer(size_t& count, auto call) {
  const auto moved = uninterrupted(call);
  count = moved < 0 ? 0 : size_t(moved);
  return moved < 0 ? lastNetError() : NetResult{};
}

int lengthOf(std::span<const uint8_t> bytes) {
  return int(std::min<size_t>(bytes.size(), std::numeric_limits<int>::max()));
}

const char* charsOf(std::span<const uint8_t> bytes) {
  return reinterpret_cast<const char*>(bytes.data());
}
char* charsOf(std::span<uint8_t> bytes) { return reinterpret_cast<char*>(bytes.data()); }

int familyNumber(Family family) { return family == Family::IPv6 ? AF_INET6 : AF_INET; }
int typeNumber(Transport transport) {
  return transport == Transport::Tcp ? SOCK_STREAM : SOCK_DGRAM;
}
int protocolNumber(Transport transport) {
  return transport == Transport::Tcp ? IPPROTO_TCP : IPPROTO_UDP;
}

std::pair<int, int> levelAndName(SocketOption option) {
  switch (option) {
    case SocketOption::ReuseAddress:
      return {SOL_SOCKET, SO_REUSEADDR};
    case SocketOption::KeepAlive:
      return {SOL_SOCKET, SO_KEEPALIVE};
    case SocketOption::NoDelay:
      return {IPPROTO_TCP, TCP_NODELAY};
    case SocketOption::SendBufferSize:
      return {SOL_SOCKET, SO_SNDBUF};
    case SocketOption::ReceiveBufferSize:
      return {SOL_SOCKET, SO_RCVBUF};
    case SocketOption::TimeToLive:
      return {IPPROTO_IP, IP_TTL};
  }
  return {};
}

NetResult setRawOption(intptr_t handle, int level, int name, const auto& value) {
  return resultOf(
      setsockopt(handle, level, name, reinterpret_cast<const char*>(&value), sizeof value));
}

in_addr ipv4Of(const Endpoint& endpoint) {
  in_addr address;
  std::memcpy(&address, endpoint.address.data(), sizeof address);
  return address;
}

addrinfo hintsFor(const NameQuery& query) {
  addrinfo hints{};
  if (query.host && query.numericHost) hints.ai_flags |= AI_NUMERICHOST;
  if (query.service && query.numericService) hints.ai_flags |= AI_NUMERICSERV;
  hints.ai_family = query.family ? familyNumber(*query.family) : AF_UNSPEC;
  if (query.transport) {
    hints.ai_socktype = typeNumber(*query.transport);
    hints.ai_protocol = protocolNumber(*query.transport);
  }
  return hints;
}

std::optional<NameAnswer> answerFrom(const addrinfo& entry) {
  NameAnswer answer;
  if (!entry.ai_addr || !SocketAddress(entry.ai_addr, entry.ai_addrlen).get(answer.endpoint)) {
    return {};
  }
  if (entry.ai_protocol == IPPROTO_TCP) answer.transport = Transport::Tcp;
  if (entry.ai_protocol == IPPROTO_UDP) answer.transport = Transport::Udp;
  if (entry.ai_protocol != 0 && !answer.transport) return {};
  return answer;
}

}  // namespace

NetResult Socket::open(Family family, Transport transport) {
  const intptr_t handle =
      native::open(familyNumber(family), typeNumber(transport), protocolNumber(transport));
  if (handle == kClosed) return lastNetError();
  close();
  handle_ = handle;
  return {};
}

void Socket::close() {
  if (isOpen()) native::close(std::exchange(handle_, kClosed));
}

NetResult Socket::setBlocking(bool blocking) {
  return resultOf(native::setBlocking(handle_, blocking));
}

NetResult Socket::setOption(SocketOption option, int value) {
  const auto [level, name] = levelAndName(option);
  return setRawOption(handle_, level, name, value);
}

NetResult Socket::joinGroup(const Endpoint& group, const Endpoint& via) {
  return setRawOption(handle_, IPPROTO_IP, IP_ADD_MEMBERSHIP, ip_mreq{ipv4Of(group), ipv4Of(via)});
}

NetResult Socket::setMulticastInterface(const Endpoint& via) {
  return setRawOption(handle_, IPPROTO_IP, IP_MULTICAST_IF, ipv4Of(via));
}

// Systems disagree on the width of this option.
NetResult Socket::setMulticastTimeToLive(uint8_t hops) {
  if (setRawOption(handle_, IPPROTO_IP, IP_MULTICAST_TTL, hops).ok()) return {};
  return setRawOption(handle_, IPPROTO_IP, IP_MULTICAST_TTL, int{hops});
}

NetResult Socket::bind(const Endpoint& local) {
  SocketAddress address(local);
  return resultOf(::bind(handle_, address.data(), address.size));
}

NetResult Socket::listen() { return resultOf(::listen(handle_, SOMAXCONN)); }

NetResult Socket::accept(Socket& connection) {
  const intptr_t handle = uninterrupted([&] { return native::accept(handle_); });
  if (handle == kClosed) return lastNetError();
  connection.close();
  connection.handle_ = handle;
  return {};
}

NetResult Socket::connect(const Endpoint& peer) {
  SocketAddress address(peer);
  return resultOf(uninterrupted([&] { return ::connect(handle_, address.data(), address.size); }));
}

NetResult Socket::shutDown(Directions directions) {
  return resultOf(shutdown(handle_, native::kDirections[size_t(directions)]));
}

NetResult Socket::takePendingError(NetResult& pending) {
  int code = 0;
  socklen_t size = sizeof code;
  if (getsockopt(handle_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &size) < 0) {
    return lastNetError();
  }
  pending = code == 0 ? NetResult{} : native::failure(code);
  return {};
}

NetResult Socket::localEndpoint(Endpoint& local) const {
  SocketAddress address;
  if (getsockname(handle_, address.data(), &address.size) < 0) return lastNetError();
  return address.get(local) ? NetResult{} : NetResult{NetError::AddressNotAvailable};
}

NetResult Socket::send(std::span<const uint8_t> bytes, size_t& sent) {
  return transfer(
      sent, [&] { return ::send(handle_, charsOf(bytes), lengthOf(bytes), native::kSendFlags); });
}

NetResult Socket::sendWhatFits(std::span<const uint8_t> bytes, size_t& sent) {
  sent = 0;
  if (const NetResult result = setBlocking(false); !result.ok()) return result;
  const NetResult result = send(bytes, sent);
  const NetResult restored = setBlocking(true);
  return result.ok() ? restored : result;
}

NetResult Socket::receive(std::span<uint8_t> buffer, size_t& received) {
  return transfer(received, [&] { return recv(handle_, charsOf(buffer), lengthOf(buffer), 0); });
}

NetResult Socket::sendTo(std::span<const uint8_t> datagram, const Endpoint& peer) {
  SocketAddress address(peer);
  size_t sent = 0;
  return transfer(sent, [&] {
    return sendto(handle_, charsOf(datagram), lengthOf(datagram), native::kSendFlags,
                  address.data(), address.size);
  });
}

NetResult Socket::receiveFrom(std::span<uint8_t> buffer, size_t& received, Endpoint& peer) {
  SocketAddress address;
  const NetResult result = transfer(received, [&] {
    return recvfrom(handle_, charsOf(buffer), lengthOf(buffer), 0, address.data(), &address.size);
  });
  if (result.ok()) address.get(peer);
  return result;
}

NetResult Socket::wait(std::span<SocketWatch> watches, std::optional<Duration> limit) {
  using std::chrono::milliseconds;
  constexpr Duration kLongestBlock = std::chrono::hours(1);

  ShortList<intptr_t> list(watches.size());
  const std::span<intptr_t> handles = list.items();
  for (size_t i = 0; i < watches.size(); ++i) handles[i] = watches[i].socket->handle_;

  const Deadline deadline(limit.value_or(Duration::zero()));
  while (true) {
    // The sockets get one more look after the limit, so a thread that was kept from running does
    // not miss what came in time.
    const bool lastLook = limit && deadline.passed();
    const Duration block = limit ? std::min(deadline.nextBlock(), kLongestBlock) : kLongestBlock;
    const int ready = native::wait(handles, watches, std::chrono::ceil<milliseconds>(block));
    if (ready > 0) return {};
    if (ready < 0 && !native::wasInterrupted()) return lastNetError();
    if (lastLook) return native::failure(native::kTimedOut);
  }
}

NetResult lookUpName(const NameQuery& query, std::vector<NameAnswer>& answers) {
  answers.clear();
  const addrinfo hints = hintsFor(query);
  addrinfo* first = nullptr;
  if (const int code = getaddrinfo(query.host, query.service, &hints, &first)) {
    return native::lookUpFailure(code);
  }

  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(first, freeaddrinfo);
  for (const addrinfo* entry = first; entry; entry = entry->ai_next) {
    if (const auto answer = answerFrom(*entry)) answers.push_back(*answer);
  }
  return {};
}

}  // namespace platform
