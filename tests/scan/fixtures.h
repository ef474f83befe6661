// What the tests of the scan kit have in common.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>

#include "crypto/interface.h"
#include "framework/device/callback.h"
#include "scan/image_block.h"
#include "support/bytes.h"
#include "support/test_clock.h"

namespace KelvaneFramework::QTRXSDK {

inline void PrintTo(QTRXStatus status, std::ostream* out) { *out << QTRXStatusToText(status); }

inline test::Bytes bytesIn(const QTRXImageBlock& block) {
  return {block.getData(), block.getData() + block.getDataSize()};
}

// Goes on until it is told to stop.
struct User : Common::ISCallback {
  bool invoke(const Common::SCallbackProgress* progress) override {
    lastProgress = *progress;
    return !stops();
  }

  std::function<bool()> stops = [] { return false; };
  Common::SCallbackProgress lastProgress;
};

// Also lets a test know when another thread has begun to wait.
class WatchedClock : public test::TestClock {
 public:
  platform::Duration longestBlock(platform::Duration timeLeft) override {
    latestWait_ = timeLeft;
    return TestClock::longestBlock(timeLeft);
  }

  // Returns once a wait with just so much time left is under way.
  void awaitWaitOf(platform::Duration time) {
    latestWait_ = platform::Duration::zero();
    while (latestWait_.load() != time) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::atomic<platform::Duration> latestWait_{};
};

// Starts the cryptographic interface, and fails the test that leaves something in it.
class StartedCrypto {
 public:
  StartedCrypto() { EXPECT_EQ(crypto::C_Initialize(), crypto::Result::Ok); }
  ~StartedCrypto() {
    expectEmpty();
    EXPECT_EQ(crypto::C_Finalize(), crypto::Result::Ok);
  }

  static void expectEmpty() {
    EXPECT_EQ(crypto::storedKeyCount(), 0u);
    EXPECT_EQ(crypto::openSessionCount(), 0u);
  }
};

}  // namespace KelvaneFramework::QTRXSDK
