#include "support/shared_responder_port.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kPort = 5353;

bool share(platform::Socket& socket) {
  return socket.open(platform::Family::IPv4, platform::Transport::Udp).ok() &&
         socket.setOption(platform::SocketOption::ReuseAddress, 1).ok() &&
         socket.bind({.port = kPort}).ok();
}

}  // namespace

SharedResponderPort::SharedResponderPort() {
  if (!platform::startSockets().ok()) throw std::runtime_error("cannot start the sockets");

  // In real time, whatever clock the test has put in place.
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!share(socket_)) {
    if (std::chrono::steady_clock::now() > end) {
      throw std::runtime_error("another program does not share UDP port 5353");
    }
    std::this_thread::sleep_for(1ms);
  }
}

SharedResponderPort::~SharedResponderPort() {
  socket_.close();
  platform::stopSockets();
}

}  // namespace test
