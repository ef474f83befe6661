// Takes the place of operator new and delete in a program that links kf_watched_heap: while a
// WatchedHeap lives, it grants only so many allocations, and searches every block that is freed,
// on any thread, for a secret.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace test {

class WatchedHeap {
 public:
  explicit WatchedHeap(size_t grants, std::span<const uint8_t> secret = {});
  WatchedHeap(const WatchedHeap&) = delete;
  WatchedHeap& operator=(const WatchedHeap&) = delete;
  ~WatchedHeap();

  bool hasRefused() const { return hasRefused_; }
  bool secretWasFreed() const { return secretWasFreed_; }

  // What this thread frees from now on is not searched: it is a peer's, which must see the secret.
  static void spareThisThread() { isSpared_ = true; }

  static void* allocate(size_t size);
  static void release(void* block);

 private:
  bool grant();
  void search(std::span<const uint8_t> block);

  static inline std::atomic<WatchedHeap*> current_ = nullptr;
  static inline thread_local bool isSpared_ = false;
  std::atomic<size_t> grants_;
  std::span<const uint8_t> secret_;
  std::atomic<bool> hasRefused_ = false;
  std::atomic<bool> secretWasFreed_ = false;
};

}  // namespace test
