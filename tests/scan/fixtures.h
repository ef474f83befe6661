// What the tests of the scan kit have in common.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "crypto/interface.h"
#include "framework/device/callback.h"
#include "scan/image_block.h"
#include "support/bytes.h"
#include "support/test_clock.h"
#include "support/wait.h"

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

// Also lets a test know when another thread has begun to wait, by the latest wait that began.
class LatestWaitClock : public test::TestClock {
 public:
  platform::Duration longestBlock(platform::Duration timeLeft) override {
    const platform::Duration block = blocks_ ? timeLeft : TestClock::longestBlock(timeLeft);
    latestBlock_ = block;
    latestWait_ = timeLeft;
    return block;
  }

  // From now on a wait blocks in real time for as long as it has left, so that only a
  // notification can end it early. Such a wait asks the clock once, so awaitBlockOf looks at the
  // blocks from here on.
  void letWaitsBlock() {
    latestBlock_ = platform::Duration::zero();
    blocks_ = true;
  }

  // Succeeds once a wait with just so much time left begins after this call. On a clock that does
  // not let waits block, a wait asks it again and again.
  testing::AssertionResult awaitWaitOf(platform::Duration time) {
    latestWait_ = platform::Duration::zero();
    return awaitLatest(latestWait_, time, "wait");
  }

  // Succeeds once a wait has blocked for just so long since letWaitsBlock().
  testing::AssertionResult awaitBlockOf(platform::Duration time) {
    return awaitLatest(latestBlock_, time, "block");
  }

 private:
  static testing::AssertionResult awaitLatest(const std::atomic<platform::Duration>& latest,
                                              platform::Duration time, const char* what) {
    using std::chrono::duration_cast, std::chrono::milliseconds;
    const auto shown = [](platform::Duration span) {
      return std::to_string(duration_cast<milliseconds>(span).count()) + " ms";
    };
    testing::AssertionResult began =
        test::eventually([&] { return latest.load() == time; },
                         std::string("a ") + what + " of " + shown(time) + " to begin");
    if (!began) began << "; the latest was of " << shown(latest.load());
    return began;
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
