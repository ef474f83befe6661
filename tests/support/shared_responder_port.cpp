/*
 * Binds a UDP socket to the responder port with address reuse, trying again until the longest wait
 * has passed, and holds it while the object lives.
 */
#include "support/shared_responder_port.h"

#include <stdexcept>

#include "support/wait_core.h"

namespace test {
namespace {

constexpr uint16_t kPort = 5353;

// Reuse has to be set before bind(), which is where the system decides whether the port can be
// shared.
bool share(platform::Socket& socket) {
  return socket.open(platform::Family::IPv4, platform::Transport::Udp).ok() &&
         socket.setOption(platform::SocketOption::ReuseAddress, 1).ok() &&
         socket.bind({.port = kPort}).ok();
}

}  // namespace

SharedResponderPort::SharedResponderPort() {
  if (!platform::startSockets().ok()) throw std::runtime_error("cannot start the sockets");

  // In real time, whatever clock the test has put in place.
  if (!happensWithin([this] { return share(socket_); })) {
    throw std::runtime_error(waitedInVain("another program to share UDP port 5353", kLongestWait));
  }
}

SharedResponderPort::~SharedResponderPort() {
  // Closed by hand, as the member's own destructor would run only after stopSockets().
  socket_.close();
  platform::stopSockets();
}

}  // namespace test
