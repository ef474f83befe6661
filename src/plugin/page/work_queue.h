#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "plugin/page/page_layout.h"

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
  bool Push(Item&& item) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return bytes_ < byteLimit_; });
    if (closed_) return false;
    bytes_ += items_.emplace_back(std::move(item)).getDataSize();
    changed_.notify_all();
    return true;
  }

  // Waits for the next item. None when the queue is closed and empty.
  std::optional<Item> Pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return canPop(); });
    if (items_.empty()) return std::nullopt;
    std::optional<Item> item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= item->getDataSize();
    changed_.notify_all();
    return item;
  }

  // Waits until Pop() would not, and answers false if that takes longer than `limit`.
  bool WaitForPop(platform::Duration limit) {
    std::unique_lock lock(mutex_);
    return platform::waitFor(changed_, lock, limit, [this] { return canPop(); });
  }

  // The producer has no more items. Those in the queue are still taken.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  // Drops the items and ends the waits on both sides.
  void Abort() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    items_.clear();
    bytes_ = 0;
    changed_.notify_all();
  }

 private:
  bool canPop() const { return closed_ || !items_.empty(); }

  const size_t byteLimit_;
  std::mutex mutex_;  // guards all that follows
  std::condition_variable changed_;
  std::deque<Item> items_;
  size_t bytes_ = 0;
  bool closed_ = false;
};

}  // namespace plugin
