#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace primitives {

// Zeroes a secret, even where the compiler can see that nobody reads it again.
inline void wipe(void* secret, size_t size) {
  if (size == 0) return;
  std::memset(secret, 0, size);
  __asm__ volatile("" : : "r"(secret) : "memory");
}

template <typename T>
requires std::is_trivially_copyable_v<T>
void wipe(T& secret) { wipe(&secret, sizeof secret); }

}  // namespace primitives
