/*
 * Runs a background thread that sends the timeout command at a fixed interval until it is told to
 * stop or a command fails. start clears the flags and launches the thread;
 * waitTimeoutProtocolThread sets them, wakes the sleeper and joins. stopped_ is shared under
 * mutex_, and other code may use the protocol again after that join.
 */
#include "scan/session/keep_alive.h"

#include "platform/clock.h"
#include "scan/log.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

constexpr std::chrono::seconds kInterval(30);

}  // namespace

void KeepAlive::start() {
  KF_SCAN_LOG(Trace, "Timeout Routine start");
  {
    // Has to come before the launch: with stopped_ still true, its initial value, the new thread
    // would leave its loop at once.
    const primitives::MutexLock lock(mutex_);
    stopped_ = false;
    abandoned_ = false;
  }
  thread_.start([](void* self) { static_cast<KeepAlive*>(self)->timeoutProtocolThreadProc(); },
                this);
  KF_SCAN_LOG(Trace, "Timeout Routine start: %ts", thread_.isStarted() ? "TRUE" : "FALSE");
}

bool KeepAlive::waitTimeoutProtocolThread() {
  KF_SCAN_LOG(Trace, "waitTimeoutProtocolThread: begin");
  const bool started = thread_.isStarted();
  if (started) {
    KF_SCAN_LOG(Trace, "waitTimeoutProtocolThread: stop timeout protocol thread");
    {
      const primitives::MutexLock lock(mutex_);
      stopped_ = true;
      abandoned_ = true;
    }
    stopRequested_.notify_one();
    KF_SCAN_LOG(Trace, "waitTimeoutProtocolThread: wait for timeout protocol thread");
    // Joined after the lock is released, because the thread takes mutex_ itself to see stopped_.
    thread_.join();
  }
  KF_SCAN_LOG(Trace, "waitTimeoutProtocolThread: end");
  return started;
}

// Tells whether a stop was requested, not whether the thread runs: after a failed command the
// thread has left its loop and this still returns true.
bool KeepAlive::isTimeoutProtocolWorking() {
  const primitives::MutexLock lock(mutex_);
  return !stopped_;
}

bool KeepAlive::waitForStop() {
  primitives::MutexLock lock(mutex_);
  return platform::waitFor(stopRequested_, lock, kInterval,
                           [this]() KF_REQUIRES(mutex_) { return stopped_; });
}

void KeepAlive::timeoutProtocolThreadProc() {
  KF_SCAN_LOG(Trace, "QTRXSessionImpl::timeoutProtocolThreadProc: begin");
  KF_SCAN_LOG(Trace, "TimeoutProtocolSupported");
  while (isTimeoutProtocolWorking()) {
    KF_SCAN_LOG(Trace, "TimeoutProtocolWorking, while iteration, waiting for stop");
    // Waits before sending, so the first command goes out 30 seconds after the start.
    if (waitForStop()) {
      KF_SCAN_LOG(
          Trace,
          "QTRXSessionImpl::timeoutProtocolThreadProc: isTimeoutProtocolWorking() - false, exit");
      break;
    }
    if (const QTRXStatus status = protocol_.setTimeoutProtocol(abandoned_);
        status != QTRXStatus::SUCCESS) {
      KF_SCAN_LOG(Trace, "[ERROR] QTRXSessionImpl::timeoutProtocolThreadProc: %ts",
                  QTRXStatusToText(status));
      break;
    }
    KF_SCAN_LOG(Trace, "setTimeoutProtocol succeeded, continue while loop");
  }
  KF_SCAN_LOG(Trace, "QTRXSessionImpl::timeoutProtocolThreadProc: end");
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
