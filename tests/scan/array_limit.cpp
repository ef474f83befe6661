#include "scan/array_limit.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace {

std::atomic<size_t> limit = SIZE_MAX;
std::atomic<size_t> refused = 0;

}  // namespace

namespace test {

ArrayLimit::ArrayLimit(size_t largestGranted) {
  refused = 0;
  limit = largestGranted;
}

ArrayLimit::~ArrayLimit() { limit = SIZE_MAX; }

size_t ArrayLimit::largestRefused() const { return refused; }

}  // namespace test

// The linker sends our code's calls of `operator new[]` here. ThreadSanitizer would not let the
// operator itself be replaced.
extern "C" void* REAL_ARRAY_NEW(size_t size);

extern "C" void* WRAPPED_ARRAY_NEW(size_t size) {
  if (size <= limit) return REAL_ARRAY_NEW(size);
  refused = std::max<size_t>(refused, size);
  throw std::bad_alloc();
}
