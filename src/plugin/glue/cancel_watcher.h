#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "plugin/glue/kv_callback.h"
#include "primitives/mutex.h"

namespace plugin {

// Looks for the host's cancel on a thread of its own, while its owner waits for the scanner. After
// a cancel the session stays interrupted for as long as the watcher lives, and no longer.
class CancelWatcher {
 public:
  // `onCancel` must not throw, and may be called on any thread: on this one for a cancel that has
  // come already. Throws std::system_error when the thread cannot start.
  explicit CancelWatcher(
      KvCallback& callback, std::function<void()> onCancel = [] {});
  ~CancelWatcher();

  // For another thread whose look at the event found the cancel first.
  void cancel();

  // Stops looking, and answers whether the host has cancelled.
  [[nodiscard]] bool stop() KF_EXCLUDES(mutex_);

 private:
  void CancelWatcherThread() KF_EXCLUDES(mutex_);

  KvCallback& callback_;
  const std::function<void()> onCancel_;
  std::atomic<bool> cancelled_ = false;
  primitives::Mutex mutex_;
  primitives::CondVar stopRequested_;
  bool stopped_ KF_GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace plugin
