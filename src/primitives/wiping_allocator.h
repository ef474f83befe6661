#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "primitives/wipe.h"

namespace primitives {

// Gives its memory back wiped, so that what a container held, or held before it grew, stays out of
// the heap. A string's short text lives in the string itself, out of its allocator's reach: a
// secret text belongs in a container without one, such as a vector.
template <typename T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() = default;
  template <typename U>
  explicit WipingAllocator(const WipingAllocator<U>&) {}

  T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* block, size_t count) {
    wipe(block, count * sizeof(T));
    std::allocator<T>().deallocate(block, count);
  }
  bool operator==(const WipingAllocator&) const = default;
};

// For a password, and for whatever holds one or is as good as one.
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

}  // namespace primitives
