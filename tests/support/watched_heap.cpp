#include "support/watched_heap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace test {
namespace {

struct alignas(2 * sizeof(size_t)) Header {
  size_t size;
};

}  // namespace

WatchedHeap::WatchedHeap(size_t grants, std::span<const uint8_t> secret)
    : grants_(grants), secret_(secret) {
  current_ = this;
}

WatchedHeap::~WatchedHeap() { current_ = nullptr; }

void* WatchedHeap::allocate(size_t size) {
  WatchedHeap* const heap = current_;
  if (heap && !heap->grant()) return nullptr;
  auto* header = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
  return header ? new (header) Header{size} + 1 : nullptr;
}

void WatchedHeap::release(void* block) {
  if (!block) return;
  Header* header = static_cast<Header*>(block) - 1;
  if (WatchedHeap* const heap = current_; heap && !isSpared_) {
    heap->search({static_cast<const uint8_t*>(block), header->size});
  }
  std::free(header);
}

bool WatchedHeap::grant() {
  size_t left = grants_;
  while (left > 0 && !grants_.compare_exchange_weak(left, left - 1)) {
  }
  hasRefused_ = left == 0;
  return !hasRefused_;
}

void WatchedHeap::search(std::span<const uint8_t> block) {
  const auto found = std::search(block.begin(), block.end(), secret_.begin(), secret_.end());
  if (!secret_.empty() && found != block.end()) secretWasFreed_ = true;
}

}  // namespace test

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return test::WatchedHeap::allocate(size);
}

void* operator new(size_t size) {
  if (void* block = test::WatchedHeap::allocate(size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { test::WatchedHeap::release(block); }
void operator delete(void* block, size_t) noexcept { test::WatchedHeap::release(block); }
