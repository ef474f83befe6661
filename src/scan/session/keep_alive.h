#pragma once

#include <atomic>

#include "framework/base/thread.h"
#include "primitives/mutex.h"
#include "scan/protocol/protocol.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Sends TIMEOUT PROTOCOL every 30 seconds, so that the device holds the job while the application
// is busy between two pages. Until it is stopped the protocol belongs to its thread, which ends
// early if a command fails.
class KeepAlive {
 public:
  explicit KeepAlive(QTRXProtocol& protocol) : protocol_(protocol) {}
  ~KeepAlive() { waitTimeoutProtocolThread(); }

  void start() KF_EXCLUDES(mutex_);

  // Stops the thread, and waits at most for a write that is under way. Returns whether it had been
  // started.
  bool waitTimeoutProtocolThread() KF_EXCLUDES(mutex_);

 private:
  void timeoutProtocolThreadProc() KF_EXCLUDES(mutex_);
  bool isTimeoutProtocolWorking() KF_EXCLUDES(mutex_);
  bool waitForStop() KF_EXCLUDES(mutex_);

  QTRXProtocol& protocol_;
  primitives::Mutex mutex_;
  primitives::CondVar stopRequested_;
  // Checked under the lock before the thread sleeps, so that it cannot sleep through a stop.
  bool stopped_ KF_GUARDED_BY(mutex_) = true;
  // Set with stopped_: a command under way gives up its retries, which read it without the lock.
  std::atomic<bool> abandoned_ = true;
  SThread thread_{/*joinOnDestroy=*/true};
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
