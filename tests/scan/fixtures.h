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
    const platform::Duration block = blocks_ ? timeLeft : TestClock::longestBlock(timeLeft);
    latestBlock_ = block;
    latestWait_ = timeLeft;
    return block;
  }

  // From now on a wait blocks in real time for as long as it has left, so that only a
  // notification can end it early.
  void letWaitsBlock() { blocks_ = true; }

  // Succeed once a wait with just so much time left is under way, or one that blocks for so long,
  // and fail when none has begun within a few seconds of real time.
  testing::AssertionResult awaitWaitOf(platform::Duration time) {
    return awaitNext(latestWait_, time, "wait");
  }
  testing::AssertionResult awaitBlockOf(platform::Duration time) {
    return awaitNext(latestBlock_, time, "block");
  }

 private:
  static testing::AssertionResult awaitNext(std::atomic<platform::Duration>& latest,
                                            platform::Duration time, const char* what) {
    using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::steady_clock;
    constexpr auto kPatience = std::chrono::seconds(10);
    latest = platform::Duration::zero();
    for (const auto end = steady_clock::now() + kPatience; latest.load() != time;
         std::this_thread::sleep_for(milliseconds(1))) {
      if (steady_clock::now() > end) {
        return testing::AssertionFailure()
               << "no " << what << " of " << duration_cast<milliseconds>(time).count()
               << " ms began within " << kPatience.count() << " s; the latest was of "
               << duration_cast<milliseconds>(latest.load()).count() << " ms";
      }
    }
    return testing::AssertionSuccess();
  }

  std::atomic<bool> blocks_ = false;
  std::atomic<platform::Duration> latestWait_{};
  std::atomic<platform::Duration> latestBlock_{};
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
