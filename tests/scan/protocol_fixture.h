#pragma once

#include "framework/log_capture.h"
#include "scan/fixtures.h"
#include "scan/frames.h"
#include "scan/protocol/protocol.h"
#include "scan/scripted_device.h"
#include "support/test_clock.h"

namespace KelvaneFramework::QTRXSDK::Inner {

using namespace std::chrono_literals;
using namespace test;
using namespace testing;
using enum QTRXStatus;

// Also tells how much time the latest wait for an event had left.
struct WatchedClock : TestClock {
  platform::Duration longestBlock(platform::Duration timeLeft) override {
    latestWait = timeLeft;
    return TestClock::longestBlock(timeLeft);
  }

  std::atomic<platform::Duration> latestWait{0s};
};

// A protocol object before a scripted device, on a clock that only pauses move.
struct Bench {
  Bench(std::initializer_list<Bytes> replies = {}) {
    for (const Bytes& reply : replies) device.reply(reply);
  }

  WatchedClock clock;
  LogCapture log;
  ScriptedDevice device;
  User user;
  QTRXProtocol protocol{&device, &user};
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
