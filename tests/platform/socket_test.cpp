#include "platform/socket.h"

#include <gtest/gtest.h>

#include "support/test_clock.h"
#include "support/wait.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A TCP connection over loopback, both of whose ends the test holds.
class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(startSockets().ok());
    Endpoint local = {.address = {127, 0, 0, 1}};
    Socket listener;
    ASSERT_TRUE(listener.open(Family::IPv4, Transport::Tcp).ok() && listener.bind(local).ok() &&
                listener.localEndpoint(local).ok() && listener.listen().ok());
    ASSERT_TRUE(near_.open(Family::IPv4, Transport::Tcp).ok() && near_.connect(local).ok() &&
                listener.accept(far_).ok());
  }
  void TearDown() override {
    near_.close();
    far_.close();
    stopSockets();
  }

  Socket near_, far_;
};

// However long a thread was kept from running, what came in time is seen.
TEST_F(Connection, AWaitLooksOnceMoreWhenItsTimeIsUp) {
  size_t sent = 0;
  ASSERT_TRUE(far_.send(std::array<uint8_t, 1>{7}, sent).ok());
  SocketWatch watch = {.socket = &near_, .wantRead = true};
  ASSERT_TRUE(Socket::wait({&watch, 1}, test::kLongestWait).ok())
      << test::waitedInVain("the byte", test::kLongestWait);

  const test::TestClock clock;
  watch.readable = false;
  EXPECT_TRUE(Socket::wait({&watch, 1}, 0s).ok());
  EXPECT_TRUE(watch.readable);
}

}  // namespace
}  // namespace platform
