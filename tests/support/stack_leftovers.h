// What the threads of this program have left on their stacks below the frames that they are in:
// the memory of the calls that they have returned from, as those calls left it. So a test can
// search it for a secret that a callee should have wiped. Linux only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace test {

struct StackLeftover {
  const uint8_t* begin;
  const uint8_t* end;
};

// Of the calling thread, below the frame of this call; of every other thread, below the frame where
// it waits in a system call. Waits until each other thread is in one, and ends the program when one
// never gets there.
std::vector<StackLeftover> stackLeftovers();

bool holds(const std::vector<StackLeftover>& leftovers, std::span<const uint8_t> secret);

// A sanitizer that keeps frames on a heap of its own leaves nothing there for a search to find.
bool framesLieOnTheStack();

}  // namespace test
