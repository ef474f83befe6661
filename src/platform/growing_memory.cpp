#include "platform/growing_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/page_calls.h"

namespace platform {
namespace {

// Small blocks come and go all the time, and the heap hands out memory that is already warm.
constexpr size_t kHeapLimit = 4 << 20;
constexpr size_t kHugePage = 2 << 20;

// Twice as much can still be counted.
constexpr size_t kSizeLimit = std::numeric_limits<size_t>::max() / 2 - kHugePage;

}  // namespace

GrowingMemory::~GrowingMemory() {
  if (onHeap()) {
    std::free(data_);
  } else {
    native::releasePages({data_, capacity_});
  }
}

bool GrowingMemory::onHeap() const { return capacity_ <= kHeapLimit; }

bool GrowingMemory::growTo(size_t size) {
  if (size <= size_) return true;
  if (size > kSizeLimit) return false;
  if (size <= capacity_) {
    if (!onHeap() && !native::commitPages({data_, capacity_}, size)) return false;
  } else if (size <= kHeapLimit) {
    if (!moveOnHeap(std::min(size + size_, kHeapLimit))) return false;
  } else {
    // Where addresses are scarce, less room to spare is better than no page.
    for (size_t spare = size_; !moveToPages(size, size + spare); spare /= 2) {
      if (spare == 0) return false;
    }
  }
  size_ = size;
  return true;
}

bool GrowingMemory::moveOnHeap(size_t capacity) {
  void* moved = std::realloc(data_, capacity);
  if (!moved) return false;
  data_ = static_cast<uint8_t*>(moved);
  capacity_ = capacity;
  return true;
}

bool GrowingMemory::moveToPages(size_t size, size_t capacity) {
  const native::Pages pages =
      native::reservePages((capacity + kHugePage - 1) / kHugePage * kHugePage);
  if (!pages.start) return false;
  if (!native::commitPages(pages, size) ||
      (!onHeap() && !native::movePages({data_, capacity_}, pages, size_))) {
    native::releasePages(pages);
    return false;
  }
  if (onHeap() && data_) {
    std::memcpy(pages.start, data_, size_);
    std::free(data_);
  }
  data_ = pages.start;
  capacity_ = pages.size;
  return true;
}

}  // namespace platform
