#pragma once

#include <cstdint>

namespace KelvaneFramework::QTRXSDK {

// The application's say in a wait for a start from the scanner's panel.
class IQTRXHostStart {
 public:
  // Any other value keeps waiting and changes nothing.
  enum class Answer : uint32_t {
    StartNow,
    StopWaiting,  // the wait ends as cancelled
    KeepWaiting,  // also withdraws an earlier StartNow
  };

  virtual ~IQTRXHostStart() = default;

  // Asked once in each round of the wait.
  virtual Answer onWaitHostStart(uint32_t secondsLeft) = 0;
};

class QTRXContinueWaitHostStart : public IQTRXHostStart {
 public:
  Answer onWaitHostStart(uint32_t) override { return Answer::KeepWaiting; }
};

}  // namespace KelvaneFramework::QTRXSDK
