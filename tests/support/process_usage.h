// What this process holds, for tests that look for leaks. Linux only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

#include "support/wait_core.h"

namespace test {

inline ptrdiff_t countEntries(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

inline ptrdiff_t openDescriptors() { return countEntries("/proc/self/fd"); }

inline ptrdiff_t runningThreads() { return countEntries("/proc/self/task"); }

// The system still counts a thread for a moment after it was joined. The fuzz targets use these
// too, so they answer only whether the count fell within the longest wait.
inline bool threadsFallTo(ptrdiff_t count) {
  return happensWithin([count] { return runningThreads() <= count; });
}

// A sanitizer may open a pipe for a moment, on any thread.
inline bool descriptorsFallTo(ptrdiff_t count) {
  return happensWithin([count] { return openDescriptors() <= count; });
}

}  // namespace test
