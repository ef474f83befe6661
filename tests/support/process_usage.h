// What this process holds, for tests that look for leaks. Linux only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace test {

inline ptrdiff_t countEntries(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

inline ptrdiff_t openDescriptors() { return countEntries("/proc/self/fd"); }

// A thread may still be counted for a moment after it was joined.
inline ptrdiff_t runningThreads() { return countEntries("/proc/self/task"); }

}  // namespace test
