// Lets allocations fail. Linux only: a program that uses this has its own malloc and mmap.
#pragma once

#include <cstddef>

namespace test {

// Concerns the thread that makes it and the threads that are started from there, while it lives.
// Starting a thread counts as an allocation. There is one at a time.
class ScarceMemory {
 public:
  enum class Shortage { Once, Lasting };

  // Larger allocations always fail.
  explicit ScarceMemory(size_t largestGranted = ~size_t{0});
  ScarceMemory(const ScarceMemory&) = delete;
  ScarceMemory& operator=(const ScarceMemory&) = delete;
  ~ScarceMemory();

  // So many more allocations succeed.
  void runOutAfter(size_t allocations, Shortage shortage);

  // Ends the shortage, and answers whether it had begun.
  bool replenish();
};

}  // namespace test
