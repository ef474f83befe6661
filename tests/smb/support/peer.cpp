#include "smb/support/peer.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "smb/support/wire.h"
#include "support/wait_core.h"

namespace test {
namespace {

constexpr size_t kPacketHeaderSize = 4;
constexpr size_t kHeaderSize = 32;

void require(platform::NetResult result) {
  if (!result.ok()) throw std::runtime_error("socket error " + std::to_string(result.code));
}

platform::Socket tcpSocket() {
  platform::Socket socket;
  require(socket.open(platform::Family::IPv4, platform::Transport::Tcp));
  return socket;
}

SmbAddress randomAddress() {
  std::random_device random;
  const auto part = [&] { return uint8_t(1 + random() % 254); };
  return {.host = {127, part(), part(), part()}, .port = 0};
}

}  // namespace

platform::Endpoint endpointOf(const SmbAddress& address) {
  platform::Endpoint endpoint{.port = address.port};
  std::ranges::copy(address.host, endpoint.address.begin());
  return endpoint;
}

Bytes framed(const Bytes& body, uint8_t type) {
  const size_t size = body.size();
  return join({{type, uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)}, body});
}

Connection::Connection(platform::Socket socket) : socket_(std::move(socket)) {
  (void)socket_.setOption(platform::SocketOption::NoDelay, true);
}

std::optional<Bytes> Connection::receivePacket() {
  const Watchdog watchdog("a whole NetBIOS packet, or the end of the connection");
  Bytes packet(kPacketHeaderSize);
  if (!receive(packet)) return {};
  packet.resize(kPacketHeaderSize + (primitives::loadBig<uint32_t>(packet.data()) & 0xFFFFFF));
  if (!receive(std::span(packet).subspan(kPacketHeaderSize))) return {};
  return packet;
}

bool Connection::receive(std::span<uint8_t> buffer) {
  for (size_t count = 0; !buffer.empty(); buffer = buffer.subspan(count)) {
    if (!socket_.receive(buffer, count).ok() || count == 0) return false;
  }
  return true;
}

void Connection::send(std::span<const uint8_t> bytes) {
  for (size_t count = 0; !bytes.empty() && socket_.send(bytes, count).ok();) {
    bytes = bytes.subspan(count);
  }
}

Listener::Listener() : Listener(randomAddress()) {}

Listener::Listener(const SmbAddress& address) : socket_(tcpSocket()), address_(address) {
  platform::Endpoint local = endpointOf(address);
  require(socket_.bind(local));
  require(socket_.listen());
  require(socket_.localEndpoint(local));
  address_.port = local.port;
}

Connection Listener::accept() {
  const Watchdog watchdog("a connection to the listener");
  return acceptWhenever();
}

Connection Listener::acceptWhenever() {
  platform::Socket socket;
  require(socket_.accept(socket));
  return Connection(std::move(socket));
}

Connection connectTo(const SmbAddress& address) {
  platform::Socket socket = tcpSocket();
  require(socket.connect(endpointOf(address)));
  return Connection(std::move(socket));
}

uint16_t Message::flags2() const { return le16At(all, 10); }
uint16_t Message::treeId() const { return le16At(all, 24); }
uint16_t Message::userId() const { return le16At(all, 28); }
uint16_t Message::mid() const { return le16At(all, 30); }

Bytes Message::words() const { return slice(all, kHeaderSize + 1, 2 * all.at(kHeaderSize)); }

Bytes Message::bytes() const {
  const size_t start = kHeaderSize + 1 + words().size() + 2;
  return slice(all, start, all.size() - start);
}

Bytes Reply::to(const Message& request) const {
  constexpr uint8_t kIsReply = 0x80;
  return join({slice(request.all, 0, 5),
               le32(status),
               {kIsReply},
               le16(flags2),
               Bytes(12),
               le16(treeId),
               le16(1),
               le16(userId),
               le16(request.mid()),
               {uint8_t(words.size() / 2)},
               words,
               le16(bytes.size()),
               bytes});
}

}  // namespace test
