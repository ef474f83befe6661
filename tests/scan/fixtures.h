// What the tests of the scan kit have in common.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <ostream>

#include "crypto/interface.h"
#include "framework/device/callback.h"
#include "scan/image_block.h"
#include "support/bytes.h"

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
