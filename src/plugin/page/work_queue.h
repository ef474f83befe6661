#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "plugin/page/page_layout.h"
#include "primitives/mutex.h"

namespace plugin {

// The device is read as fast as it sends, whatever the workers do: it may give a job up when it has
// to wait in the middle of a page. It sends less than this for the largest page there may be.
inline constexpr size_t kScannedQueueBytes = kMemoryLimit / 3;

// Between two workers a short queue is enough, and keeps the lines in the processor's cache.
inline constexpr size_t kWorkerQueueBytes = size_t{4} << 20;

// Moves items from one thread to another, in order; an item's getDataSize() tells its bytes. All
// members may be called from any thread.
template <typename Item>
class WorkQueue {
 public:
  explicit WorkQueue(size_t byteLimit) : byteLimit_(byteLimit) {}

  // Waits until the queue holds less than its limit. False, and the item is dropped, after Abort().
  [[nodiscard]] bool Push(Item&& item) KF_EXCLUDES(mutex_) {
    primitives::MutexLock lock(mutex_);
    while (bytes_ >= byteLimit_) changed_.wait(lock);
    if (closed_) return false;
    bytes_ += items_.emplace_back(std::move(item)).getDataSize();
    changed_.notify_all();
    return true;
  }

  // Waits for the next item. None when the queue is closed and empty.
  std::optional<Item> Pop() KF_EXCLUDES(mutex_) {
    primitives::MutexLock lock(mutex_);
    while (!canPop()) changed_.wait(lock);
    if (items_.empty()) return std::nullopt;
    std::optional<Item> item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= item->getDataSize();
    changed_.notify_all();
    return item;
  }

  // Waits until Pop() would not, and answers false if that takes longer than `limit`.
  bool WaitForPop(platform::Duration limit) KF_EXCLUDES(mutex_) {
    primitives::MutexLock lock(mutex_);
    return platform::waitFor(changed_, lock, limit,
                             [this]() KF_REQUIRES(mutex_) { return canPop(); });
  }

  // The producer has no more items. Those in the queue are still taken.
  void Close() KF_EXCLUDES(mutex_) {
    const primitives::MutexLock lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  // Drops the items and ends the waits on both sides.
  void Abort() KF_EXCLUDES(mutex_) {
    const primitives::MutexLock lock(mutex_);
    closed_ = true;
    items_.clear();
    bytes_ = 0;
    changed_.notify_all();
  }

 private:
  bool canPop() const KF_REQUIRES(mutex_) { return closed_ || !items_.empty(); }

  const size_t byteLimit_;
  primitives::Mutex mutex_;
  primitives::CondVar changed_;
  std::deque<Item> items_ KF_GUARDED_BY(mutex_);
  size_t bytes_ KF_GUARDED_BY(mutex_) = 0;
  bool closed_ KF_GUARDED_BY(mutex_) = false;
};

}  // namespace plugin
