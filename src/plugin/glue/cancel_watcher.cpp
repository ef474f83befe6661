#include "plugin/glue/cancel_watcher.h"

#include <utility>

#include "platform/clock.h"
#include "plugin/glue/cancel.h"

namespace plugin {

CancelWatcher::CancelWatcher(KvCallback& callback, std::function<void()> onCancel)
    : callback_(callback), onCancel_(std::move(onCancel)) {
  if (Canceled()) {
    cancel();
  } else {
    thread_ = std::thread(&CancelWatcher::CancelWatcherThread, this);
  }
}

CancelWatcher::~CancelWatcher() {
  if (stop()) callback_.resume();
}

void CancelWatcher::cancel() {
  cancelled_ = true;
  callback_.interrupt();
  onCancel_();
}

bool CancelWatcher::stop() {
  {
    const primitives::MutexLock lock(mutex_);
    stopped_ = true;
  }
  stopRequested_.notify_one();
  if (thread_.joinable()) thread_.join();
  return cancelled_;
}

void CancelWatcher::CancelWatcherThread() {
  primitives::MutexLock lock(mutex_);
  const auto stopped = [this]() KF_REQUIRES(mutex_) { return stopped_; };
  while (!platform::waitFor(stopRequested_, lock, kCancelPollInterval, stopped)) {
    if (Canceled()) cancel();
  }
}

}  // namespace plugin
