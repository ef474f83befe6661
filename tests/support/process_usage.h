// What this process holds, for tests that look for leaks. Linux only.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <thread>

namespace test {

inline ptrdiff_t countEntries(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

inline ptrdiff_t openDescriptors() { return countEntries("/proc/self/fd"); }

inline ptrdiff_t runningThreads() { return countEntries("/proc/self/task"); }

inline bool fallsTo(ptrdiff_t (*usage)(), ptrdiff_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (usage() > count) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::yield();
  }
  return true;
}

// The system still counts a thread for a moment after it was joined.
inline bool threadsFallTo(ptrdiff_t count) { return fallsTo(runningThreads, count); }

// A sanitizer may open a pipe for a moment, on any thread.
inline bool descriptorsFallTo(ptrdiff_t count) { return fallsTo(openDescriptors, count); }

}  // namespace test
