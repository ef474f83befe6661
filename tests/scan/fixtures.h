// What the tests of the scan kit have in common.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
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

  // Succeeds once a wait with just so much time left is under way, and fails when none has begun
  // within a few seconds of real time.
  testing::AssertionResult awaitWaitOf(platform::Duration time) {
    constexpr auto kPatience = std::chrono::seconds(10);
    latestWait_ = platform::Duration::zero();
    for (const auto end = std::chrono::steady_clock::now() + kPatience; latestWait_.load() != time;
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      if (std::chrono::steady_clock::now() > end) {
        return testing::AssertionFailure()
               << "no wait of "
               << std::chrono::duration_cast<std::chrono::milliseconds>(time).count()
               << " ms began within " << kPatience.count() << " s; the latest had "
               << std::chrono::duration_cast<std::chrono::milliseconds>(latestWait_.load()).count()
               << " ms left";
      }
    }
    return testing::AssertionSuccess();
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
    crypto::C_Finalize();
  }

  static void expectEmpty() {
    EXPECT_EQ(crypto::storedKeyCount(), 0u);
    EXPECT_EQ(crypto::openSessionCount(), 0u);
  }
};

}  // namespace KelvaneFramework::QTRXSDK
