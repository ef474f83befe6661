// AddressSanitizer's own operator new goes past malloc, and never throws.

#include <cstdlib>
#include <new>

// The forms of new here end in std::malloc, so a program's own malloc also decides over C++
// allocations; this one passes its null on.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size); }

void* operator new(size_t size) {
  // Callers of the plain form do not check for null, so they get an exception.
  if (void* block = std::malloc(size)) return block;
  throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }

// Blocks come from malloc, so every form of delete must end in free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
