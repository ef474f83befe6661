/*
 * Drives a TCP device against the fixture's hand-played scanner through slow, silent, closed and
 * missing peers. Statuses tell what the caller learns; captured log lines tell how the port got
 * there, such as how often it waited. Watchdogs guard the tests that could block for good.
 */
#include "framework/tcp_device.h"

#include <gmock/gmock.h>

#include <thread>

#include "framework/log_capture.h"
#include "support/test_clock.h"
#include "support/wait.h"

namespace KelvaneFramework::Common {
namespace {

using namespace std::chrono_literals;
using enum SDevicePortStatus;

TEST_F(TcpDevice, TrickledReplyArrivesWhole) {
  connect();
  const test::Watchdog watchdog("a reply that comes in three pieces");
  // The capture is declared before the scanner's thread, so the thread is joined before the
  // capture it reads goes away.
  const test::LogCapture log;
  const auto reads = [&] {
    return std::ranges::count(log.messages(), "SUCCESS: STCPDevicePort::read");
  };
  const std::jthread scanner([&] {
    for (const char* piece : {"w", "xy", "z"}) {
      // The count is taken before the piece is sent. Sending the next one waits until this one has
      // been read, so that two pieces cannot arrive as one.
      const auto before = reads();
      answer(piece);
      while (reads() == before) std::this_thread::yield();
    }
  });
  EXPECT_EQ(read(), SUCCESS);
  EXPECT_EQ(reply_, test::bytesOf("wxyz"));
}

TEST_F(TcpDevice, SilenceTimesOutThreeTimesAndTheDeviceStaysUsable) {
  info_.openParameters.readTimeout = 1ms;
  connect();
  const test::Watchdog watchdog("reading with a limit of 1 ms from a silent scanner");
  {
    const test::TestClock clock(test::TestClock::Mode::Running);
    const test::LogCapture log;
    EXPECT_EQ(read(), TIMEOUT);
    // The fixture's default retry count makes three waits of 1 ms out of one read, and each of
    // them logs its timeout.
    EXPECT_EQ(std::ranges::count(log.messages(), "[ERROR] NET SSocket::canReceive: timeout"), 3);
  }
  EXPECT_EQ(write({1}), SUCCESS);
}

TEST_F(TcpDevice, ScannerThatTakesNothingCannotBlockAWrite) {
  // A portion as large as the data lets each write hand over its 16 MiB in one go.
  info_.openParameters = {.writeTimeout = 1ms, .retryCount = 0, .dataPortionSize = 16 << 20};
  connect();
  const test::Watchdog watchdog("writing with a limit of 1 ms to a scanner that reads nothing");
  const test::Bytes bytes(16 << 20);
  SDevicePortStatus status = SUCCESS;
  // The kernel's socket buffers take some of the data although nobody reads, so early writes may
  // succeed. The loop goes on until they are full, with 128 MiB as its limit.
  for (int i = 0; i < 8 && status == SUCCESS; ++i) status = write(bytes);
  EXPECT_EQ(status, TIMEOUT);
}

TEST_F(TcpDevice, OrderlyCloseIsUnknownAndDoesNotBreakIt) {
  connect();
  // Two of the four bytes that read() asks for arrive before the close. They are kept in the reply
  // although the status is not SUCCESS.
  answer("wx");
  scanner_.close();
  EXPECT_EQ(read(), UNKNOWN);
  EXPECT_EQ(reply_, test::bytesOf("wx"));
  // A further read reports the same status, not IO_ERROR as after a reset.
  EXPECT_EQ(read(), UNKNOWN);
}

// The first write after the close draws a reset, and a later one finds the pipe broken.
TEST_F(TcpDevice, WriteAfterAResetFailsWithoutASignal) {
  connect();
  const test::Watchdog watchdog("writing to a scanner that has gone");
  scanner_.close();
  SDevicePortStatus status = SUCCESS;
  while (status == SUCCESS) status = write({1});
  // A write to a broken pipe raises SIGPIPE, which ends a process by default. Getting as far as
  // this line shows that it was held back.
  EXPECT_EQ(status, IO_ERROR);
}

TEST_F(TcpDevice, RefusalAndAnEmptyAddressLeaveItClosed) {
  const test::LogCapture log;
  // The port is bound but nobody listens on it yet, so the system refuses the connection.
  EXPECT_EQ(device_.open(info_), ACCESS_ERROR);
  EXPECT_THAT(log.attributed("KF_NET_SDK"),
              ::testing::Contains(::testing::StartsWith(
                  "KelvaneFramework::NetSDK::SStreamSocket::connect: [ERROR] NET "
                  "SStreamSocket::connect: connect error: ")));
  EXPECT_EQ(device_.open(Net::STCPDeviceInfo("")), MISUSE);
  EXPECT_THAT(log.messages(),
              ::testing::Contains("ERROR: STCPDevicePort::open (ip address wrong)"));
  EXPECT_FALSE(device_.isOpen());
}

TEST_F(TcpDevice, PortOfACloneKnowsItsLocalEnd) {
  ASSERT_TRUE(listener_.listen().ok());
  // The clone dies at the end of this statement, so the port has to work without the description
  // that made it. The port is given back through release() below, not deleted here.
  ISDevicePort* const port = std::unique_ptr<ISDeviceInfo>(info_.clone())->createPort();
  TKFString text;
  EXPECT_FALSE(port->getLocalEndpointText(text));
  // Nobody accepts the connection; waiting in the listener's queue is enough for it to have a
  // local address.
  EXPECT_EQ(port->open(), SUCCESS);

  std::array<uint8_t, 4> ipv4{};
  std::array<uint8_t, 16> ipv6{};
  EXPECT_TRUE(port->getLocalEndpointText(text) && port->getLocalIPv4Address(ipv4));
  EXPECT_FALSE(port->getLocalIPv6Address(ipv6));
  EXPECT_EQ(text.view(), "127.0.0.1");
  EXPECT_THAT(ipv4, ::testing::ElementsAre(127, 0, 0, 1));
  uint32_t done = 0;
  EXPECT_EQ(port->requestOnEndpointZero({}, {}, done, 1s), NOT_SUPPORTED);
  EXPECT_TRUE(port->release());
}

}  // namespace
}  // namespace KelvaneFramework::Common
