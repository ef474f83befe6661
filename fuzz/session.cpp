// A whole job with a device that answers anything. Four bytes choose what is asked for, and the
// rest is what the device sends.

#include "scan/session.h"

#include <algorithm>
#include <cstdlib>

#include "crypto/interface.h"
#include "framework/log_capture.h"
#include "platform/random.h"
#include "primitives/byte_reader.h"
#include "scan/array_limit.h"
#include "scan/scripted_device.h"
#include "support/test_clock.h"

namespace {

using namespace KelvaneFramework;
using namespace KelvaneFramework::QTRXSDK;

constexpr size_t kLargestBlock = 0x40000000;

// Larger blocks reach no other code, so here is where memory runs out.
constexpr size_t kLargestGranted = 1 << 20;

enum Switch : uint8_t {
  kStartFromScanner = 0x01,
  kTimeoutProtocol = 0x02,
  kReadAgain = 0x04,
  kSpecialModel = 0x08,
  kAnotherPage = 0x10,
  kLogged = 0x20,
};

struct PatientUser : Common::ISCallback {
  bool invoke(const Common::SCallbackProgress*) override { return true; }
};

void require(bool holds) {
  if (!holds) std::abort();
}

// So that an input meets the same keys each time.
bool fixedRandomBytes(std::span<uint8_t> bytes) {
  std::ranges::copy(test::noise(bytes.size(), 1), bytes.begin());
  return true;
}

bool readPage(QTRXSession& session, QTRXOutputType outputType) {
  for (QTRXImageBlock block; !block.isLastBlock();) {
    if (session.getImageBlock(outputType, &block) != QTRXStatus::SUCCESS) return false;
    require(block.getDataType() != QTRXDataType::UNDEFINED);
    require(uint64_t{block.getBytesPerLine()} * block.getHeight() <= block.getDataSize());
    require(block.getDataSize() <= block.getBuffer().size());
  }
  return true;
}

void runJob(primitives::ByteReader input) {
  QTRXScanParameters parameters = {.userId = "user", .password = "password"};
  parameters.imageMode = QTRXImageMode(input.u8() % 5);
  parameters.docSource = QTRXDocSource(input.u8() % 6);
  const auto outputType = QTRXOutputType(input.u8() % 4);
  const uint8_t switches = input.u8();
  const auto isOn = [=](Switch bit) { return (switches & bit) != 0; };
  parameters.startFromScanner = isOn(kStartFromScanner);
  parameters.anotherPage = isOn(kAnotherPage);
  parameters.timeoutProtocol = isOn(kTimeoutProtocol);
  const QTRXSessionOptions options = {isOn(kSpecialModel), isOn(kReadAgain)};
  const auto log = isOn(kLogged) ? std::make_unique<test::LogCapture>() : nullptr;

  test::ScriptedDevice device;
  const auto replies = input.take(input.remaining());
  device.reply({replies.begin(), replies.end()});
  PatientUser user;
  QTRXContinueWaitHostStart hostStart;
  QTRXSession session(device, &user, &hostStart, &options);

  QTRXActualParameters actual;
  QTRXCapabilities capabilities;
  bool hasNext = session.open(parameters, &actual) == QTRXStatus::SUCCESS;
  require(session.isOpened() == hasNext);
  while (hasNext && readPage(session, outputType)) {
    // Only that it keeps the job in step matters, as a script may ask between pages.
    static_cast<void>(session.getCapabilities(&capabilities));
    hasNext = session.queryNextPage(hasNext) == QTRXStatus::SUCCESS && hasNext;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const test::TestClock clock;
  platform::replaceRandomSource(fixedRandomBytes);
  require(crypto::C_Initialize() == crypto::Result::Ok);
  const test::ArrayLimit memory(kLargestGranted);
  runJob(primitives::ByteReader({data, size}));
  require(memory.largestRefused() <= kLargestBlock);
  require(crypto::storedKeyCount() == 0 && crypto::openSessionCount() == 0);
  require(crypto::C_Finalize() == crypto::Result::Ok);
  return 0;
}
