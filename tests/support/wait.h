// Every wait of a test ends: at its event at once, or with a failure that says what was awaited
// once a bound has passed that no sound run comes near. Bounds are in real time, because a thread
// that waits for good moves no test clock on.
//
// Where the waiting thread can be freed, the wait returns a failure and the test goes on to its
// end; where it cannot (it waits inside the code under test, or for a thread that never returns),
// the program ends at once with the reason, instead of at the end of the test runner's patience.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/socket.h"
#include "primitives/thread_annotations.h"

#ifndef _WIN32
#include <poll.h>
#endif

namespace test {

using WaitBound = std::chrono::milliseconds;

// The longest that any test waits for one event. A peer that really needs longer names its own
// bound beside the reason.
inline constexpr WaitBound kLongestWait = std::chrono::seconds(30);

// For a guard over a whole job that holds waits of its own: long enough that each of those speaks
// first, with its own reason.
inline constexpr WaitBound kLongestJob = 2 * kLongestWait;

// The one way that every wait says it gave up: "waited 30 s in vain for <what>".
std::string waitedInVain(std::string_view what, WaitBound bound);

// Writes that to the error stream and ends the program as a failure. Needs no memory.
[[noreturn]] void giveUp(std::string_view what, WaitBound bound);

// Ends the program, as giveUp does, when the scope that it guards has not ended within its bound.
// One thread watches every guard of the program; it starts with the first guard and serves to the
// end, so that a guard needs no memory after that: a test that counts threads or lets allocations
// fail makes its first before it counts. Guards may nest; whichever runs out first speaks.
class Watchdog {
 public:
  explicit Watchdog(std::string_view what, WaitBound bound = kLongestWait);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

 private:
  friend class Watcher;

  // Long enough for a call and its arguments; a longer one is cut short.
  static constexpr size_t kWhatSize = 2048;

  char what_[kWhatSize];
  size_t whatSize_;
  WaitBound bound_;
  std::chrono::steady_clock::time_point deadline_;
  Watchdog* previous_ = nullptr;
  Watchdog* next_ = nullptr;
};

// Asks until `happened` answers true, and answers whether it did before the bound had passed. The
// core of eventually(), for the fuzz targets, which run without the test framework.
bool happensWithin(const std::function<bool()>& happened, WaitBound bound = kLongestWait);

// Asks until `happened` answers true; fails, saying what was awaited, once the bound has passed.
inline testing::AssertionResult eventually(const std::function<bool()>& happened,
                                           std::string_view what, WaitBound bound = kLongestWait) {
  if (happensWithin(happened, bound)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << waitedInVain(what, bound);
}

// The value of a future, or the end of the program when it has none within the bound: the thread
// that still runs the work cannot be freed, so the test cannot go on.
template <typename Value>
Value awaitResult(std::future<Value>& future, std::string_view what,
                  WaitBound bound = kLongestWait) {
  if (future.wait_for(bound) != std::future_status::ready) giveUp(what, bound);
  return future.get();
}
template <typename Value>
Value awaitResult(std::future<Value>&& future, std::string_view what,
                  WaitBound bound = kLongestWait) {
  return awaitResult(future, what, bound);
}
template <typename Value>
decltype(auto) awaitResult(const std::shared_future<Value>& future, std::string_view what,
                           WaitBound bound = kLongestWait) {
  if (future.wait_for(bound) != std::future_status::ready) giveUp(what, bound);
  return future.get();
}

// Joins a thread, or ends the program when it has not ended within the bound.
template <typename Thread>
void awaitEnd(Thread& thread, std::string_view what, WaitBound bound = kLongestWait) {
  const Watchdog watchdog(what, bound);
  thread.join();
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
