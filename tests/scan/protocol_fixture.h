#pragma once

#include "framework/log_capture.h"
#include "scan/fixtures.h"
#include "scan/frames.h"
#include "scan/protocol/protocol.h"
#include "scan/scripted_device.h"

namespace KelvaneFramework::QTRXSDK::Inner {

using namespace std::chrono_literals;
using namespace test;
using namespace testing;
using enum QTRXStatus;

// A protocol object before a scripted device, on a clock that only pauses move.
struct Bench {
  Bench(std::initializer_list<Bytes> replies = {}) {
    for (const Bytes& reply : replies) device.reply(reply);
  }

  LatestWaitClock clock;
  LogCapture log;
  ScriptedDevice device;
  User user;
  QTRXProtocol protocol{&device, &user};
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
