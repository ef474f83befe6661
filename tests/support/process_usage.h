// What this process holds, for tests that look for leaks. Linux only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>

#include "support/wait.h"

namespace test {

inline ptrdiff_t countEntries(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

inline ptrdiff_t openDescriptors() { return countEntries("/proc/self/fd"); }

inline ptrdiff_t runningThreads() { return countEntries("/proc/self/task"); }

// The system still counts a thread for a moment after it was joined.
inline testing::AssertionResult threadsFallTo(ptrdiff_t count) {
  return eventually([count] { return runningThreads() <= count; },
                    "the threads to fall to " + std::to_string(count));
}

// A sanitizer may open a pipe for a moment, on any thread.
inline testing::AssertionResult descriptorsFallTo(ptrdiff_t count) {
  return eventually([count] { return openDescriptors() <= count; },
                    "the open descriptors to fall to " + std::to_string(count));
}

}  // namespace test
