// Compiled without sanitizers, which allocate before they are ready to check anything.

#include "support/scarce_memory.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

// The functions that ours stand in front of: a sanitizer's if there is one, else the C library's.
// NOLINTBEGIN(bugprone-reserved-identifier)
#pragma GCC visibility push(default)
extern "C" {
// Weak, so that without a sanitizer these are null and either() falls back to the C library.
[[gnu::weak]] decltype(malloc) __interceptor_malloc;
[[gnu::weak]] decltype(calloc) __interceptor_calloc;
[[gnu::weak]] decltype(realloc) __interceptor_realloc;
[[gnu::weak]] decltype(mmap) __interceptor_mmap;
[[gnu::weak]] decltype(pthread_create) __interceptor_pthread_create;
// Reached by name rather than through dlsym(), which may itself allocate and so come back into the
// malloc below.
decltype(malloc) __libc_malloc;
decltype(calloc) __libc_calloc;
decltype(realloc) __libc_realloc;
}
#pragma GCC visibility pop
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr int64_t kPlenty = INT64_MAX;

// Shared by all threads. Constant initialization matters, as malloc can be called before any
// constructor of this program has run.
constinit std::atomic<size_t> largest = SIZE_MAX;
constinit std::atomic<int64_t> allocationsLeft = kPlenty;
constinit std::atomic<bool> shortageLasts = false;
// The initial-exec model keeps an access from allocating thread-local storage on first use, which
// would enter malloc again.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool isConcerned = false;

// Each request of a concerned thread takes one from the count, even one refused for its size.
// After runOutAfter(2) the requests read 2, 1, 0, -1: the first two pass, the third fails, and the
// fourth passes only if the shortage does not last.
bool grant(size_t size) {
  if (!isConcerned) return true;
  const int64_t left = allocationsLeft--;
  if (size <= largest && (left > 0 || (left < 0 && !shortageLasts))) return true;
  errno = ENOMEM;
  return false;
}

template <typename Function>
Function* either(Function* ofSanitizer, Function* ofLibrary) {
  return ofSanitizer ? ofSanitizer : ofLibrary;
}

// For functions without a __libc_ name: finds the next definition after the one in this program.
template <typename Function>
Function* either(Function* ofSanitizer, const char* name) {
  return ofSanitizer ? ofSanitizer : reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

struct ThreadStart {
  void* (*body)(void*);
  void* argument;
};

// The flag is thread-local, so a new thread has to set its own. It is cleared after the body, so
// that what the thread allocates as it ends is not counted.
void* runConcerned(void* handedOver) {
  const ThreadStart start = *static_cast<ThreadStart*>(handedOver);
  free(handedOver);
  isConcerned = true;
  void* const result = start.body(start.argument);
  isConcerned = false;
  return result;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

void* malloc(size_t size) noexcept {
  return grant(size) ? either(__interceptor_malloc, __libc_malloc)(size) : nullptr;
}

void* calloc(size_t count, size_t size) noexcept {
  return grant(count * size) ? either(__interceptor_calloc, __libc_calloc)(count, size) : nullptr;
}

void* realloc(void* block, size_t size) noexcept {
  // Lua relies on a block never failing to shrink.
  const bool granted = (isConcerned && block && size <= malloc_usable_size(block)) || grant(size);
  // A shrink on a concerned thread never reaches grant(), so it uses up nothing; growing a block
  // counts as one request.
  return granted ? either(__interceptor_realloc, __libc_realloc)(block, size) : nullptr;
}

void* mmap(void* place, size_t size, int protection, int flags, int file, off_t offset) noexcept {
  if (!grant(size)) return MAP_FAILED;
  return either(__interceptor_mmap, "mmap")(place, size, protection, flags, file, offset);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                   void* argument) noexcept {
  const auto create = either(__interceptor_pthread_create, "pthread_create");
  if (!isConcerned) return create(thread, attributes, body, argument);

  // This is the malloc above, so the start itself counts as an allocation, and its refusal shows
  // as a failed start.
  auto* const start = static_cast<ThreadStart*>(malloc(sizeof(ThreadStart)));
  if (!start) return EAGAIN;
  *start = {body, argument};
  // What create() allocates on this thread must not use up the count as well.
  isConcerned = false;
  const int error = create(thread, attributes, runConcerned, start);
  isConcerned = true;
  // Only a thread that has started frees the block, in runConcerned().
  if (error != 0) free(start);
  return error;
}

}  // extern "C"
#pragma GCC visibility pop

namespace test {

ScarceMemory::ScarceMemory(size_t largestGranted) {
  largest = largestGranted;
  isConcerned = true;
}

ScarceMemory::~ScarceMemory() {
  isConcerned = false;
  largest = SIZE_MAX;
  replenish();
}

void ScarceMemory::runOutAfter(size_t allocations, Shortage shortage) {
  // Set before the count, so that a thread which finds the count used up also finds the right kind
  // of shortage.
  shortageLasts = shortage == Shortage::Lasting;
  allocationsLeft = int64_t(allocations);
}

// The count is below zero only after a request has read zero and failed. After runOutAfter(1), one
// request leaves 0, which answers false; a second leaves -1, which answers true.
bool ScarceMemory::replenish() { return allocationsLeft.exchange(kPlenty) < 0; }

}  // namespace test
