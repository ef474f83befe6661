#include "framework/device/dm_port.h"

#include <gmock/gmock.h>

#include "framework/device/device.h"
#include "framework/fake_device_manager.h"
#include "framework/log_capture.h"
#include "support/bytes.h"
#include "support/test_clock.h"

namespace KelvaneFramework::Common::DM {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::IsSupersetOf;
using enum SDevicePortStatus;

class DmPort : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeDeviceManager* (*controls)() = nullptr;
    ASSERT_TRUE(library_.load(FAKE_DEVICE_MANAGER) && library_.find("Controls", controls));
    fake_ = controls();
    *fake_ = {};
  }

  std::string takeCalls() {
    const std::string calls = fake_->calls;
    fake_->calls[0] = 0;
    return calls;
  }

  platform::SharedLibrary library_;
  FakeDeviceManager* fake_ = nullptr;
  SDMDeviceInfo info_{0x04E8, 0x3456, "Model", 0xFFFFFFFF, FAKE_DEVICE_MANAGER};
};

TEST_F(DmPort, DeviceDrivesTheLibraryFromOpenToClose) {
  const test::LogCapture log;
  {
    SDevice device;
    ASSERT_EQ(device.open(info_), SUCCESS);
    const test::Bytes command(6);
    const SDeviceBuffer buffer = command;
    test::Bytes reply(2500);
    uint32_t size = 0;
    EXPECT_EQ(device.writeRead({&buffer, 1}, reply, size, true), SUCCESS);
    for (size_t i = 0; i < reply.size(); ++i) ASSERT_EQ(reply[i], uint8_t(i));
    EXPECT_EQ(device.requestOnEndPointZero({}, {}, size, 1s, true), NOT_SUPPORTED);
  }
  EXPECT_EQ(takeCalls(),
            "acquire(20) open(4,4,4e8,3456,Model) timeout(5000) write(6) read(2048) read(1024) "
            "close(4) release(20) ");
  const std::string kPort = "KelvaneFramework::Common::DM::SDMDevicePort::";
  EXPECT_THAT(
      log.attributed("KF_CMN_DM"),
      IsSupersetOf({kPort + "open: SUCCESS: SDMDevicePort::open (acquire port with flags 0x20)",
                    kPort + "open: SUCCESS: SDMDevicePort::open (select:4, port:4, PID:3456, "
                            "VID:04E8, 'Model')",
                    kPort + "close: SUCCESS: SDMDevicePort::close (port closing)",
                    kPort + "close: SUCCESS: SDMDevicePort::close (port releasing)"}));
}

TEST_F(DmPort, ShortReadsAreServedFromOnePacket) {
  SPacketBasedDMDevicePort port(info_);
  ASSERT_EQ(port.open(), SUCCESS);
  takeCalls();
  const auto read = [&](size_t size) {
    test::Bytes buffer(size);
    uint32_t done = 0;
    EXPECT_EQ(port.read(buffer, done, 0s), SUCCESS);
    return done;
  };
  EXPECT_EQ(read(10), 10u);
  EXPECT_EQ(read(1010), 1010u);
  EXPECT_EQ(read(2000), 4u);
  EXPECT_EQ(takeCalls(), "read(1024) ");
  EXPECT_EQ(read(1), 1u);
  EXPECT_TRUE(port.purge());
  EXPECT_EQ(read(1), 1u);
  EXPECT_EQ(takeCalls(), "read(1024) read(1024) ");

  // Of a packet that the library refused, nothing is served, even what it claimed to have read.
  port.purge();
  fake_->transferResult = 0;
  test::Bytes byte(1);
  uint32_t done = 1;
  EXPECT_EQ(port.read(byte, done, 0s), CORRUPTED);
  EXPECT_EQ(done, 0u);
  fake_->transferResult = 1;
  takeCalls();
  EXPECT_EQ(read(1), 1u);
  EXPECT_EQ(takeCalls(), "read(1024) ");
}

TEST_F(DmPort, LibraryResultsBecomeStatusesAndPausesFollow) {
  const test::TestClock clock;
  info_.readPause = 1s;
  info_.writePause = 1ms;
  SDMDevicePort port(info_);
  ASSERT_EQ(port.open(), SUCCESS);
  const struct {
    uint32_t result, moved, size;
    SDevicePortStatus expected;
  } kCases[] = {{997, 0, 8, TIMEOUT}, {997, 3, 8, SUCCESS}, {1, 0, 8, CORRUPTED},
                {0, 8, 8, CORRUPTED}, {1, 0, 0, SUCCESS},   {1, 4096, 4096, SUCCESS}};
  for (const auto& c : kCases) {
    fake_->transferResult = c.result;
    fake_->bytesAtOnce = c.moved;
    test::Bytes bytes(c.size);
    uint32_t done = 0;
    EXPECT_EQ(port.write(bytes, done, 1s), c.expected);
    EXPECT_EQ(port.read(bytes, done, 1s), c.expected);
  }
  EXPECT_EQ(clock.elapsed(), 5s + 6ms);
}

TEST_F(DmPort, OnePortAtATimeHoldsTheDeviceEvenHalfOpen) {
  SDMDevicePort first(info_), second(info_);
  fake_->openResult = 0;
  EXPECT_EQ(first.open(), UNKNOWN);
  EXPECT_TRUE(second.close());
  EXPECT_EQ(second.open(), MISUSE);
  takeCalls();
  fake_->openResult = 1;
  EXPECT_EQ(first.open(), SUCCESS);
  EXPECT_EQ(takeCalls(), "open(4,4,4e8,3456,Model) ");
  EXPECT_TRUE(first.close());
  EXPECT_EQ(second.open(), SUCCESS);
}

TEST_F(DmPort, FailedCloseDoesNotBlockLaterOpens) {
  SDevice device;
  ASSERT_EQ(device.open(info_), SUCCESS);
  fake_->closeResult = 0;
  EXPECT_FALSE(device.close());
  EXPECT_EQ(device.open(info_), SUCCESS);
}

TEST_F(DmPort, MissingLibraryFailsTheOpen) {
  const test::LogCapture log;
  info_.libraryName = "no-such-library";
  EXPECT_EQ(SDevice().open(info_), UNKNOWN);
  const std::string kPort = "KelvaneFramework::Common::DM::SDMDevicePort::";
  EXPECT_THAT(
      log.attributed("KF_CMN_DM"),
      IsSupersetOf({kPort + "loadDM: ERROR: SDMDevicePort::loadDM (can't load "
                            "'no-such-library')",
                    kPort + "close: SUCCESS: SDMDevicePort::close (module handle is null)"}));
}

}  // namespace
}  // namespace KelvaneFramework::Common::DM
