// The device's minors and the checks on its commands, and the client's start and stop.
#include <gtest/gtest.h>

#include "smb/scripted_server.h"
#include "smb/smbport.h"

namespace {

using namespace smb;
using test::SmbClient;
using test::SmbRunning;

TEST(Device, TheCloneMinorCreatesTheOthers) {
  const SmbRunning running;
  const cdevsw* device = nullptr;
  int major = 0;
  ASSERT_EQ(cdevsw_lookup(&device, &major), Error::None);
  // The major number sits above the lower 24 bits, which hold the minor.
  const DeviceNumber first = DeviceNumber(major) << 24 | 1;

  EXPECT_EQ(device->close(first), Error::NoSuchAddress);
  // Opening minor 0 creates the next free minor and still answers Busy. That is the expected
  // result here, not a failure.
  EXPECT_EQ(device->open(0), Error::Busy);
  // Minor 1 now exists but is not open, which is a different error from the one before it was
  // created.
  EXPECT_EQ(device->close(first), Error::BadDescriptor);
  EXPECT_EQ(device->control(first, Control::Cancel, nullptr), Error::BadDescriptor);
  // Starting a client that already runs changes nothing and succeeds.
  EXPECT_EQ(smbport_init(), Error::None);
  EXPECT_EQ(device->open(first), Error::None);
  EXPECT_EQ(device->open(first), Error::Busy);

  // With minor 1 these 1022 calls use up the numbers 1 to 1023, so the next clone finds none left.
  for (int minor = 2; minor < 1024; ++minor) ASSERT_EQ(device->open(0), Error::Busy);
  EXPECT_EQ(device->open(0), Error::NoDevice);
  EXPECT_EQ(device->open(1024), Error::NoDevice);
  EXPECT_EQ(device->close(1024), Error::NoSuchAddress);
  EXPECT_EQ(device->close(first), Error::None);
  // Closing minor 1 gave its number back, so cloning works again.
  EXPECT_EQ(device->open(0), Error::Busy);
}

TEST(Device, CallsWhileTheClientIsDownAreRefused) {
  { const SmbRunning running; }
  // The scope above has already stopped the client; a second stop must do no harm.
  smbport_cleanup();
  EXPECT_EQ(smb_device_open(0), Error::NoDevice);
  EXPECT_EQ(smb_device_close(1), Error::NoSuchAddress);
  EXPECT_EQ(smb_device_control(1, Control::Cancel, nullptr), Error::NoSuchAddress);
  EXPECT_EQ(cdevsw_lookup(nullptr, nullptr), Error::NoDevice);
}

TEST(Device, AStartFailsWhileAnotherDeviceIsRegistered) {
  const cdevsw other{};
  // A fixed number is refused. With kNoMajor the table picks one, and it picks 100.
  EXPECT_EQ(cdevsw_add(100, other), kNoMajor);
  ASSERT_EQ(cdevsw_add(kNoMajor, other), 100);
  EXPECT_EQ(smbport_init(), Error::Busy);
  // Removing a number that is not in use reports kNoMajor and leaves the other device in place, as
  // the next line shows.
  EXPECT_EQ(cdevsw_remove(99), kNoMajor);
  EXPECT_EQ(cdevsw_remove(100), 100);

  const SmbRunning running;
  // An unknown event is refused without disturbing the running client.
  EXPECT_EQ(smb_device_load(ModuleEvent(2)), Error::InvalidArgument);
  EXPECT_EQ(smb_device_open(0), Error::Busy);
}

TEST(Device, CommandsAreCheckedInOrder) {
  // On a minor without a circuit: with a bad version, with a good one, and after a cancel.
  constexpr struct {
    uint32_t code;
    int results[3];
  } kCases[] = {
      {0xC6786E6D, {22, 22, 89}}, {0x89C86E6E, {22, 57, 89}}, {0x81086E6F, {22, 57, 89}},
      {0x81086E70, {22, 57, 89}}, {0xC0406E66, {22, 57, 89}}, {0xC0606E67, {22, 57, 89}},
      {0xC0286E6B, {22, 57, 89}}, {0xC0286E6C, {22, 57, 89}}, {0x40026EC9, {57, 57, 89}},
      {0x40026EC8, {0, 0, 0}},    {0x40026E73, {0, 0, 89}},   {0x40026E72, {0, 0, 0}},
      {0x40026E71, {57, 57, 57}}, {0x40046E74, {57, 57, 57}}, {0x42006E75, {57, 57, 57}},
      {0x40026E76, {19, 19, 19}},
  };
  const SmbRunning running;
  for (const auto& each : kCases) {
    // A cancel is lasting, so every command gets a client of its own.
    const SmbClient client;
    for (int i = 0; i < 3; ++i) {
      // The record starts with the version, 160 being the good one, and is otherwise zero. The
      // first command refuses these zeros as well, hence its 22 with a good version.
      uint64_t record[320] = {i == 0 ? 159u : 160u};
      if (i == 2) {
        EXPECT_EQ(client.control(Control::Cancel), smb::Error::None);
      }
      EXPECT_EQ(int(client.control(Control(each.code), record)), each.results[i])
          << std::hex << each.code;
    }
  }
}

TEST(Device, AnAddressMustBeThereAndStayWithinItself) {
  const SmbRunning running;
  const test::Bytes good = test::netbiosAddress({}, "SERVER");
  const auto with = [&](size_t index, uint8_t value) {
    test::Bytes address = good;
    address[index] = value;
    return address;
  };
  const auto negotiate = [](const test::Bytes& server, const test::Bytes& local) {
    // The record carries the addresses as plain integers, so both byte arrays have to live until
    // control() returns.
    NegotiateRecord record{.serverAddressLength = uint32_t(server.size()),
                           .localAddressLength = uint32_t(local.size()),
                           .serverAddress = uintptr_t(server.data()),
                           .localAddress = uintptr_t(local.data())};
    return SmbClient().control(Control::Negotiate, &record);
  };
  // An empty address, and copies of the good one with a single byte changed. Each is tried in both
  // places, so that a check on one side cannot hide a gap on the other.
  for (const test::Bytes& bad :
       {test::Bytes(), with(0, 53), with(0, 55), with(20, 33), with(53, 1)}) {
    EXPECT_EQ(negotiate(bad, good), Error::InvalidArgument) << test::toHex(bad);
    EXPECT_EQ(negotiate(good, bad), Error::InvalidArgument) << test::toHex(bad);
  }
  EXPECT_EQ(negotiate(with(5, 23), good), Error::InvalidArgument);
}

using StopTest = test::ScriptedServer;

TEST_F(StopTest, TheStopWaitsForTheLastCloseAndRefusesOpensMeanwhile) {
  connect();
  // The test answers nothing from here on, so the connection is ended before the close at the end
  // could send a farewell.
  listener.close();
  server.close();
  // The stop blocks, so it gets its own thread. The loop below it waits until opens are refused,
  // which shows that the stop has begun.
  auto stop = test::start(smbport_cleanup);
  while (smb_device_open(client->minor()) != Error::NoDevice) std::this_thread::yield();
  // The client's minor is still open, so the stop cannot have ended; the close that follows lets
  // it.
  EXPECT_EQ(stop.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(smb_device_close(client->minor()), Error::None);
}

}  // namespace
