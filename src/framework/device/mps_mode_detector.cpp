/*
 * Sorts a scanner's short control answers by exact text and sends the wake request until it is
 * answered. The static tests need no device. wakeUP repeats the request only after a timeout,
 * asking the callback between tries, and passes the first successful transfer to checkAnswer,
 * whose verdict is final.
 */
#include "framework/device/mps_mode_detector.h"

#include <algorithm>
#include <string_view>

#include "framework/base/tick_timer.h"
#include "framework/log/logger.h"

namespace KelvaneFramework::Common {
namespace {

using enum SDevicePortStatus;

constexpr std::chrono::milliseconds kWakeTimeout{1000};
constexpr int kWakeAttempts = 3;
constexpr uint32_t kAnswerSize = 8;
// Passed to the log calls in checkAnswer, so that its messages go out under the name of wakeUP.
constexpr char kWakeUp[] = "KelvaneFramework::Common::SMpsModeDetector::wakeUP";

// The lengths must match too: a word cut short or followed by more bytes does not count.
bool says(std::span<const uint8_t> answer, std::string_view word) {
  return std::equal(answer.begin(), answer.end(), word.begin(), word.end());
}

}  // namespace

bool SMpsModeDetector::isNotSupportedAnswer(std::span<const uint8_t> answer) {
  return answer.empty() || says(answer, "NOTSPPRT");
}

bool SMpsModeDetector::isMpsModeAnswer(std::span<const uint8_t> answer) {
  return says(answer, "MPS-MODE");
}

SDevicePortStatus SMpsModeDetector::wakeUP(ISCallback* callback) {
  const STickTimer timer;
  for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
    KF_LOG(kLogDevice, Trace, "[INFO] SMpsModeDetector::wakeUP: sending MPS WAKE command");
    uint8_t answer[kAnswerSize] = {};
    uint32_t size = 0;
    const SDevicePortStatus status =
        device_->requestOnEndPointZero(wakeRequest_, answer, size, kWakeTimeout, true);
    if (status == SUCCESS) return checkAnswer(answer, size);
    if (status != TIMEOUT) return status;

    // Measured from the start of wakeUP, not of this attempt. The callback is asked after the
    // third timeout too, so a stop there gives CORRUPTED, not TIMEOUT.
    const auto elapsed = timer.elapsed();
    if (const SCallbackProgress progress = {elapsed, elapsed}; !callback->invoke(&progress)) {
      KF_LOG(kLogDevice, Trace, "[INFO] SMpsModeDetector::wakeUP: response timeout, user canceled");
      return CORRUPTED;
    }
    KF_LOG(kLogDevice, Trace, "[INFO] SMpsModeDetector::wakeUP: response timeout, trying again");
  }
  KF_LOG(kLogDevice, Trace, "[ERROR] SMpsModeDetector::wakeUP: response timeout");
  return TIMEOUT;
}

SDevicePortStatus SMpsModeDetector::checkAnswer(std::span<const uint8_t> answer, uint32_t size) {
  // The span covers the whole zero-filled buffer whatever arrived, so only `size` reveals a short
  // answer.
  if (size != kAnswerSize) {
    KF_LOG_AS(kWakeUp, kLogDevice, Trace,
              "[ERROR] SMpsModeDetector::wakeUP: bad response size: %d insteadd of %d", size,
              kAnswerSize);
    return UNKNOWN;
  }
  if (!says(answer, "WAKE-UP!")) {
    KF_LOG_AS(kWakeUp, kLogDevice, Trace, "[ERROR] SMpsModeDetector::wakeUP: bad response");
    return UNKNOWN;
  }
  KF_LOG_AS(kWakeUp, kLogDevice, Trace, "[SUCCESS] SMpsModeDetector::wakeUP");
  return SUCCESS;
}

}  // namespace KelvaneFramework::Common
