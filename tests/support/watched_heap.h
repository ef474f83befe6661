// Stands in for operator new and delete in a program that links kf_watched_heap. While a
// WatchedHeap lives, it grants only so many allocations, lists the blocks that it hands out, and
// keeps each block that is given back as it was. So a test can search freed memory for a secret,
// even one that it learns only afterwards, and the memory still in use for one that should have
// gone. Blocks that go through malloc and free directly are not seen.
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

  // Whether a block that was handed out since the heap was made, and is still in use, holds
  // `secret`.
  bool holdsInUse(std::span<const uint8_t> secret) const;

  // What this thread allocates and frees from now on is no concern of any heap: it is a peer's,
  // which must see the secret.
  static void spareThisThread();

  // For the operators.
  static void* allocate(size_t size) noexcept;
  static void release(void* block) noexcept;

 private:
  struct Header;

  static bool holds(const Header& header, std::span<const uint8_t> secret);
  bool concernsThisThread() const;
  bool grant();
  void track(Header& header);
  void untrack(Header& header);

  uint64_t id_ = 0;
  size_t grants_;
  const Threads threads_;
  bool hasRefused_ = false;
  Header* inUse_ = nullptr;  // the latest; linked both ways
  Header* freed_ = nullptr;  // the latest; each links to the one before
};

}  // namespace test
