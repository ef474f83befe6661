#include "support/shared_responder_port.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/wait.h"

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

  // In real time, whatever clock the test has put in place. Fuzz targets use this too, so it asks
  // by itself rather than through eventually(), which would need the test framework.
  const auto end = std::chrono::steady_clock::now() + kLongestWait;
  while (!share(socket_)) {
    if (std::chrono::steady_clock::now() > end) {
      throw std::runtime_error(
          waitedInVain("another program to share UDP port 5353", kLongestWait));
    }
    std::this_thread::sleep_for(1ms);
  }
}

SharedResponderPort::~SharedResponderPort() {
  socket_.close();
  platform::stopSockets();
}

}  // namespace test
