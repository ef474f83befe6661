/*
 * Waits on non-blocking TCP sockets and on an eventfd together, so that one write can end the
 * waits of several threads. Listener owns the eventfd and the listening socket; accept() hands
 * each new socket to a Connection, which owns that socket but only borrows the eventfd, so the
 * Listener must outlive its connections. No code here reads the eventfd back, so after stop() it
 * stays readable and later waits end at once.
 */
#include "simulator/network.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <system_error>

namespace simulator {
namespace {

constexpr int kAddressTries = 100;
constexpr int kForever = -1;
constexpr size_t kReceiveSize = 1024;

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

bool mayRetry() { return errno == EAGAIN || errno == EINTR; }

void switchOn(int socket, int level, int option) {
  const int on = 1;
  setsockopt(socket, level, option, &on, sizeof on);
}

// False when stopped; otherwise the socket is worth trying.
bool await(int socket, short events, int stopSignal, int milliseconds = kForever) {
  // A timeout or a signal leaves both revents at 0, so the caller goes on to the socket and copes
  // with EAGAIN there.
  pollfd watched[] = {{stopSignal, POLLIN, 0}, {socket, events, 0}};
  if (poll(watched, std::size(watched), milliseconds) < 0 && errno != EINTR) fail("poll");
  return watched[0].revents == 0;
}

// Never in 127.0.0.0/16, where addresses are picked by hand.
std::string randomLoopbackAddress() {
  std::random_device random;
  std::string address = "127";
  for (int i = 0; i < 3; ++i) address += '.' + std::to_string(1 + random() % 254);
  return address;
}

}  // namespace

Descriptor::Descriptor(int descriptor) : descriptor_(descriptor) {
  if (descriptor < 0) fail("no descriptor");
}

Descriptor::~Descriptor() { close(descriptor_); }

Connection::Connection(int socket, int stopSignal) : socket_(socket), stopSignal_(stopSignal) {
  switchOn(socket, IPPROTO_TCP, TCP_NODELAY);
}

std::optional<Bytes> Connection::receive(std::optional<std::chrono::milliseconds> limit) {
  const int milliseconds = limit ? static_cast<int>(limit->count()) : kForever;
  if (!await(socket_.get(), POLLIN, stopSignal_, milliseconds)) return std::nullopt;
  uint8_t buffer[kReceiveSize];
  const ssize_t count = recv(socket_.get(), buffer, sizeof buffer, 0);
  if (count > 0) return Bytes(buffer, buffer + count);
  if (count < 0 && mayRetry()) return Bytes();
  // A count of 0 means that the host closed its side; it ends the connection just as an error
  // does.
  return std::nullopt;
}

bool Connection::send(ByteView bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count >= 0) {
      // The kernel may take only some of the bytes; the loop sends the rest.
      bytes = bytes.subspan(count);
    } else if (!mayRetry() || !await(socket_.get(), POLLOUT, stopSignal_)) {
      return false;
    }
  }
  return true;
}

Listener::Listener(const std::string& address) : stopSignal_(eventfd(0, EFD_CLOEXEC)) {
  for (int tries = address.empty() ? kAddressTries : 1; tries > 0; --tries) {
    address_ = address.empty() ? randomLoopbackAddress() : address;
    if (listenOn(address_)) return;
  }
  fail("cannot listen on " + address_ + ':' + std::to_string(kPort));
}

bool Listener::listenOn(const std::string& address) {
  sockaddr_in endpoint{.sin_family = AF_INET, .sin_port = htons(kPort)};
  if (inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr) != 1) {
    // inet_pton leaves errno alone for malformed text, yet fail() reports errno.
    errno = EINVAL;
    return false;
  }
  // Replaces, and thereby closes, the socket of a failed earlier try.
  socket_.emplace(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  switchOn(socket_->get(), SOL_SOCKET, SO_REUSEADDR);
  return bind(socket_->get(), reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) == 0 &&
         listen(socket_->get(), SOMAXCONN) == 0;
}

std::optional<Connection> Listener::accept() {
  while (await(socket_->get(), POLLIN, stopSignal_.get())) {
    // The host may be gone since the poll; a non-blocking socket then fails instead of hanging,
    // and the loop waits again.
    const int host = accept4(socket_->get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (host >= 0) return std::make_optional<Connection>(host, stopSignal_.get());
  }
  return std::nullopt;
}

void Listener::stop() { eventfd_write(stopSignal_.get(), 1); }

}  // namespace simulator
