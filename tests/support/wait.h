// Every wait of a test ends: at its event at once, or with a failure that says what was awaited
// once a bound has passed that no sound run comes near. Bounds are in real time, because a thread
// that waits for good moves no test clock on.
//
// The forms here return a test's failure, and the test goes on to its end; the bounds, and the
// forms that end the program where the waiting thread cannot be freed, are in support/wait_core.h,
// which needs no test framework.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "platform/socket.h"
#include "primitives/thread_annotations.h"
#include "support/wait_core.h"

#ifndef _WIN32
#include <poll.h>
#endif

namespace test {

// Asks until `happened` answers true; fails, saying what was awaited, once the bound has passed.
inline testing::AssertionResult eventually(const std::function<bool()>& happened,
                                           std::string_view what, WaitBound bound = kLongestWait) {
  if (happensWithin(happened, bound)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << waitedInVain(what, bound);
}

// Waits on a condition variable under its lock until `done` answers true; fails, saying what was
// awaited, once the bound has passed. `done` is asked with the lock held; a lambda says so with
// KF_REQUIRES, which the analysis cannot see through here.
template <typename Condition, typename Lock, typename Done>
testing::AssertionResult awaitCondition(Condition& condition, Lock& lock, Done done,
                                        std::string_view what, WaitBound bound = kLongestWait)
    KF_NO_THREAD_SAFETY_ANALYSIS {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= left.zero()) return testing::AssertionFailure() << waitedInVain(what, bound);
    condition.wait_for(lock, left);
  }
  return testing::AssertionSuccess();
}

// Waits until a socket of the library can be read, or has been closed by its peer, as before an
// accept() or a read from a peer; fails, saying what was awaited, once the bound has passed. It
// looks again and again without a limit of its own, as the library's clock may stand still.
inline testing::AssertionResult awaitReadable(const platform::Socket& socket, std::string_view what,
                                              WaitBound bound = kLongestWait) {
  return eventually(
      [&] {
        platform::SocketWatch watch = {.socket = &socket, .wantRead = true};
        return platform::Socket::wait({&watch, 1}, platform::Duration::zero()).ok() &&
               watch.readable;
      },
      what, bound);
}

#ifndef _WIN32
// Waits until a descriptor can be read, or has been closed by its peer, as before an accept() or a
// read from a peer; fails, saying what was awaited, once the bound has passed.
inline testing::AssertionResult awaitReadable(int descriptor, std::string_view what,
                                              WaitBound bound = kLongestWait) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return testing::AssertionFailure() << waitedInVain(what, bound);
    pollfd watch = {descriptor, POLLIN, 0};
    // A signal may cut the poll short; the loop then takes up what is left.
    if (poll(&watch, 1, static_cast<int>(left.count()) + 1) > 0) {
      return testing::AssertionSuccess();
    }
  }
}
#endif

}  // namespace test
