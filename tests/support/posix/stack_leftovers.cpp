#include "support/stack_leftovers.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "support/wait_core.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define KF_ADDRESS_SANITIZER 1
#endif
#endif

namespace test {
namespace {

// The stack pointer of a thread that waits in a system call: the one but last field of its line,
// which says "running" while it runs.
std::optional<uintptr_t> stackPointerOf(const std::string& thread) {
  std::ifstream file("/proc/self/task/" + thread + "/syscall");
  std::string field, previous, last;
  while (file >> field) previous = std::exchange(last, field);
  if (previous.empty()) return {};
  return std::stoull(previous, nullptr, 16);
}

// The mapping that holds the address: its lowest address, as far as the stack has ever grown.
const uint8_t* mappingStartOf(uintptr_t address) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream range(line);
    uintptr_t start = 0, end = 0;
    char dash = 0;
    range >> std::hex >> start >> dash >> end;
    if (start <= address && address < end) return reinterpret_cast<const uint8_t*>(start);
  }
  return nullptr;
}

std::vector<std::string> otherThreads() {
  std::vector<std::string> threads;
  const std::string self = std::to_string(gettid());
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* task = tasks ? readdir(tasks) : nullptr) {
    const std::string name = task->d_name;
    if (name != "." && name != ".." && name != self) threads.push_back(name);
  }
  if (tasks) closedir(tasks);
  return threads;
}

void add(std::vector<StackLeftover>& leftovers, uintptr_t stackPointer) {
  if (const uint8_t* start = mappingStartOf(stackPointer)) {
    leftovers.push_back({start, reinterpret_cast<const uint8_t*>(stackPointer)});
  }
}

}  // namespace

__attribute__((noinline)) std::vector<StackLeftover> stackLeftovers() {
  std::vector<StackLeftover> leftovers;
  add(leftovers, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  for (const std::string& thread : otherThreads()) {
    std::optional<uintptr_t> stackPointer;
    // A thread that has ended has no line.
    const auto settled = [&] {
      stackPointer = stackPointerOf(thread);
      return stackPointer || !std::ifstream("/proc/self/task/" + thread + "/syscall");
    };
    if (!happensWithin(settled))
      giveUp("thread " + thread + " to wait in a system call", kLongestWait);
    if (stackPointer) add(leftovers, *stackPointer);
  }
  return leftovers;
}

// Reads the memory of other threads, whose frames a sanitizer would take for ours. The secret is
// read through a plain pointer too: the span's members would be calls that the sanitizer watches,
// a few for each byte of the stacks.
__attribute__((no_sanitize("address", "thread"))) bool holds(
    const std::vector<StackLeftover>& leftovers, std::span<const uint8_t> secret) {
  const uint8_t* const wanted = secret.data();
  const size_t size = secret.size();
  for (const auto [begin, end] : leftovers) {
    for (const uint8_t* at = begin; at + size <= end; ++at) {
      size_t matched = 0;
      while (matched < size && at[matched] == wanted[matched]) ++matched;
      if (matched == size) return true;
    }
  }
  return false;
}

bool framesLieOnTheStack() {
#ifdef KF_ADDRESS_SANITIZER
  return __asan_get_current_fake_stack() == nullptr;
#else
  return true;
#endif
}

}  // namespace test
