// Every wait of a test ends: at its event at once, or with a failure that says what was awaited
// once a bound has passed that no sound run comes near. Bounds are in real time, because a thread
// that waits for good moves no test clock on.
//
// This is the part without the test framework, for the fuzz targets and the tools that tests
// share; support/wait.h adds the forms that return a test's failure. Where the waiting thread
// cannot be freed (it waits inside the code under test, or for a thread that never returns), the
// program ends at once with the reason, instead of at the end of the test runner's patience.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <string>
#include <string_view>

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

}  // namespace test
