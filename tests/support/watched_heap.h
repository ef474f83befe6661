// Stands in for operator new and delete in a program that links kf_watched_heap. While a
// WatchedHeap lives, it grants only so many allocations, and keeps each block that is given back as
// it was, so that a test can search freed memory for a secret, even one it learns only afterwards.
// Blocks that go through malloc and free directly are not seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace test {

// There is one at a time.
class WatchedHeap {
 public:
  enum class Threads {
    All,   // every allocation and release counts, on whichever thread
    Mine,  // only those of the thread that made the heap, so that a peer in the process is no
           // concern
  };

  static constexpr size_t kUnlimited = SIZE_MAX;

  explicit WatchedHeap(size_t grants = kUnlimited, Threads threads = Threads::All);
  WatchedHeap(const WatchedHeap&) = delete;
  WatchedHeap& operator=(const WatchedHeap&) = delete;
  ~WatchedHeap();  // the kept blocks go back to the system

  // Whether an allocation found no grant left.
  bool hasRefused() const;

  // Whether a block that was given back since the heap was made holds `secret`.
  bool holdsFreed(std::span<const uint8_t> secret) const;

  // For the operators.
  static void* allocate(size_t size) noexcept;
  static void release(void* block) noexcept;

 private:
  struct Header;

  bool concernsThisThread() const;
  bool grant();

  size_t grants_;
  const Threads threads_;
  bool hasRefused_ = false;
  Header* freed_ = nullptr;  // the latest; each links to the one before
};

}  // namespace test
