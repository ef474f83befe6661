#include "support/watched_heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace test {

// Before each block, so that its size is known when it comes back.
struct alignas(2 * sizeof(size_t)) WatchedHeap::Header {
  size_t size;
  Header* previous;  // of the freed blocks
};

namespace {

constinit std::atomic<WatchedHeap*> current = nullptr;
// Keeps the heap in place while another thread uses it. Nothing allocates while holding it. Not
// constinit, which the standard mutex is not everywhere: nothing takes it before a heap exists.
std::mutex currentInUse;
constinit thread_local bool madeTheHeap = false;

}  // namespace

WatchedHeap::WatchedHeap(size_t grants, Threads threads) : grants_(grants), threads_(threads) {
  madeTheHeap = true;
  current = this;
}

WatchedHeap::~WatchedHeap() {
  {
    const std::lock_guard lock(currentInUse);
    current = nullptr;
  }
  madeTheHeap = false;
  while (freed_) std::free(std::exchange(freed_, freed_->previous));
}

bool WatchedHeap::hasRefused() const {
  const std::lock_guard lock(currentInUse);
  return hasRefused_;
}

bool WatchedHeap::holdsFreed(std::span<const uint8_t> secret) const {
  const std::lock_guard lock(currentInUse);
  for (const Header* header = freed_; header; header = header->previous) {
    const auto* block = reinterpret_cast<const uint8_t*>(header + 1);
    const auto* end = block + header->size;
    if (std::search(block, end, secret.begin(), secret.end()) != end) return true;
  }
  return false;
}

void* WatchedHeap::allocate(size_t size) noexcept {
  if (current) {
    const std::lock_guard lock(currentInUse);
    WatchedHeap* heap = current;
    if (heap && heap->concernsThisThread() && !heap->grant()) return nullptr;
  }
  auto* header = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
  return header ? new (header) Header{size, nullptr} + 1 : nullptr;
}

void WatchedHeap::release(void* block) noexcept {
  if (!block) return;
  Header* header = static_cast<Header*>(block) - 1;
  if (current) {
    const std::lock_guard lock(currentInUse);
    if (WatchedHeap* heap = current; heap && heap->concernsThisThread()) {
      header->previous = std::exchange(heap->freed_, header);
      return;
    }
  }
  std::free(header);
}

bool WatchedHeap::concernsThisThread() const { return threads_ == Threads::All || madeTheHeap; }

bool WatchedHeap::grant() {
  hasRefused_ = grants_ == 0;
  if (!hasRefused_) --grants_;
  return !hasRefused_;
}

}  // namespace test

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return test::WatchedHeap::allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return test::WatchedHeap::allocate(size);
}

void* operator new(size_t size) {
  if (void* block = test::WatchedHeap::allocate(size)) return block;
  throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }

void operator delete(void* block) noexcept { test::WatchedHeap::release(block); }
void operator delete[](void* block) noexcept { test::WatchedHeap::release(block); }
void operator delete(void* block, size_t) noexcept { test::WatchedHeap::release(block); }
void operator delete[](void* block, size_t) noexcept { test::WatchedHeap::release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  test::WatchedHeap::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  test::WatchedHeap::release(block);
}
