#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "framework/base/thread.h"
#include "scan/protocol/protocol.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Sends TIMEOUT PROTOCOL every 30 seconds, so that the device holds the job while the application
// is busy between two pages. Until it is stopped the protocol belongs to its thread, which ends
// early if a command fails.
class KeepAlive {
 public:
  explicit KeepAlive(QTRXProtocol& protocol) : protocol_(protocol) {}
  ~KeepAlive() { waitTimeoutProtocolThread(); }

  void start();

  // Stops the thread, and waits at most for a write that is under way. Returns whether it had been
  // started.
  bool waitTimeoutProtocolThread();

 private:
  void timeoutProtocolThreadProc();
  bool waitForStop();

  QTRXProtocol& protocol_;
  std::mutex mutex_;
  std::condition_variable stopRequested_;
  std::atomic<bool> stopped_ = true;  // set under mutex_, lest the thread sleep through it
  SThread thread_{/*joinOnDestroy=*/true};
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
