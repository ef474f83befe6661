/*
 * Gives tests a device and a loopback socket that plays the scanner at the other end. SetUp binds
 * the listener without listening, so an open is refused until connect() starts it and accepts the
 * device. After that, write() and read() drive the device, while answer() or scanner_ acts for the
 * other side.
 */
#pragma once

#include <gtest/gtest.h>

#include "framework/device/device.h"
#include "framework/net/socket.h"
#include "support/bytes.h"
#include "support/wait.h"

namespace KelvaneFramework::Common {

// A description that leads to a listening socket, whose side the test plays by hand.
class TcpDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NetSDK::SSocketSystem::DoInitialize());
    platform::Endpoint local = {.address = {127, 0, 0, 1}};
    ASSERT_TRUE(listener_.open(platform::Family::IPv4, platform::Transport::Tcp).ok() &&
                listener_.bind(local).ok() && listener_.localEndpoint(local).ok());
    // The system picked the port at the bind; localEndpoint reported it.
    info_.port = local.port;
  }

  void TearDown() override {
    // All sockets are closed before the socket system is shut down.
    device_.close();
    scanner_.close();
    listener_.close();
    NetSDK::SSocketSystem::DoUninitialize();
  }

  void connect() {
    ASSERT_TRUE(listener_.listen().ok());
    // The kernel completes the connection from the listener's queue, so open can succeed before
    // accept is called and one thread is enough for both ends.
    ASSERT_EQ(device_.open(info_), SDevicePortStatus::SUCCESS);
    ASSERT_TRUE(test::awaitReadable(listener_, "the device's connection"));
    ASSERT_TRUE(listener_.accept(scanner_).ok());
  }

  SDevicePortStatus write(const test::Bytes& bytes) {
    const SDeviceBuffer buffer = bytes;
    uint32_t written = 0;
    return device_.write({&buffer, 1}, written, true);
  }

  // Reads four bytes, of which those that came are left in reply_.
  SDevicePortStatus read() {
    // The size of the reply asks for four bytes. It is cut to what came whatever the status, so a
    // test can look at the part received before a failure.
    reply_.resize(4);
    uint32_t size = 0;
    const SDevicePortStatus status = device_.writeRead({}, reply_, size, true);
    reply_.resize(size);
    return status;
  }

  void answer(std::string_view text) {
    size_t sent = 0;
    ASSERT_TRUE(scanner_.send(test::bytesOf(text), sent).ok());
  }

  platform::Socket listener_;
  platform::Socket scanner_;
  Net::STCPDeviceInfo info_{"127.0.0.1"};
  SDevice device_;
  test::Bytes reply_;
};

}  // namespace KelvaneFramework::Common
