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
  uint64_t tracker;  // the id of the heap that lists the block as in use, 0 for none
  Header* previous;  // in that list, or in a heap's list of freed blocks
  Header* next;      // in that list
};

namespace {

constinit std::atomic<WatchedHeap*> current = nullptr;
// Keeps the heap in place while another thread uses it. Nothing allocates while holding it. Not
// constinit, which the standard mutex is not everywhere: nothing takes it before a heap exists.
std::mutex currentInUse;
constinit thread_local bool madeTheHeap = false;
constinit thread_local bool isSpared = false;
// A block that outlives its heap must not be taken for one of a later heap's.
constinit uint64_t heapsMade = 0;

}  // namespace

bool WatchedHeap::holds(const Header& header, std::span<const uint8_t> secret) {
  const auto* block = reinterpret_cast<const uint8_t*>(&header + 1);
  const auto* end = block + header.size;
  return std::search(block, end, secret.begin(), secret.end()) != end;
}

WatchedHeap::WatchedHeap(size_t grants, Threads threads) : grants_(grants), threads_(threads) {
  const std::lock_guard lock(currentInUse);
  id_ = ++heapsMade;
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
    if (holds(*header, secret)) return true;
  }
  return false;
}

bool WatchedHeap::holdsInUse(std::span<const uint8_t> secret) const {
  const std::lock_guard lock(currentInUse);
  for (const Header* header = inUse_; header; header = header->next) {
    if (holds(*header, secret)) return true;
  }
  return false;
}

void* WatchedHeap::allocate(size_t size) noexcept {
  std::unique_lock lock(currentInUse, std::defer_lock);
  WatchedHeap* heap = nullptr;
  if (current) {
    lock.lock();
    heap = current;
    if (heap && !heap->concernsThisThread()) heap = nullptr;
    if (heap && !heap->grant()) return nullptr;
  }
  auto* header = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
  if (!header) return nullptr;
  new (header) Header{size, 0, nullptr, nullptr};
  if (heap) heap->track(*header);
  return header + 1;
}

void WatchedHeap::release(void* block) noexcept {
  if (!block) return;
  Header* header = static_cast<Header*>(block) - 1;
  if (current) {
    const std::lock_guard lock(currentInUse);
    if (WatchedHeap* heap = current) {
      if (header->tracker == heap->id_) heap->untrack(*header);
      if (heap->concernsThisThread()) {
        header->previous = std::exchange(heap->freed_, header);
        return;
      }
    }
  }
  std::free(header);
}

void WatchedHeap::track(Header& header) {
  header.tracker = id_;
  header.next = std::exchange(inUse_, &header);
  if (header.next) header.next->previous = &header;
}

void WatchedHeap::untrack(Header& header) {
  (header.previous ? header.previous->next : inUse_) = header.next;
  if (header.next) header.next->previous = header.previous;
  header = {header.size, 0, nullptr, nullptr};
}

void WatchedHeap::spareThisThread() { isSpared = true; }

bool WatchedHeap::concernsThisThread() const {
  return !isSpared && (threads_ == Threads::All || madeTheHeap);
}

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
