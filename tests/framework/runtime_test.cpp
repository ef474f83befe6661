/*
 * Exercises the framework's shared pointer, thread handle and tick timer where ownership, thread
 * ends and counter limits meet. The thread tests run under watchdogs, because a mistake there
 * would show as a hang and not as a wrong value. The timer test moves a test clock by hand, so it
 * needs no real waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

#include "framework/base/shared_ptr.h"
#include "framework/base/thread.h"
#include "framework/base/tick_timer.h"
#include "support/test_clock.h"
#include "support/wait.h"

namespace KelvaneFramework {
namespace {

using namespace std::chrono_literals;

TEST(SharedPtr, LastOwnerOnAnyThreadDestroysTheObjectOnce) {
  struct Counted {
    int& deaths;
    ~Counted() { ++deaths; }
  };
  int deaths = 0;
  SSharedPtr<Counted> owner(new Counted{deaths});
  {
    // The closure and the copies of it in both threads are owners too. They are gone at the
    // closing brace, where the threads are joined, so "owner" is the last one left. A count that
    // lost an update would destroy the object too early or not at all.
    const auto copyOften = [owner] {
      for (int i = 0; i < 10000; ++i) SSharedPtr<Counted>{owner}.reset();
    };
    const std::jthread first(copyOften), second(copyOften);
  }
  EXPECT_EQ(deaths, 0);
  owner.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(Thread, StartingAgainWaitsForTheOldThreadEvenIfItThrows) {
  const test::Watchdog watchdog("threads that throw to end and be joined");
  int runs = 0;
  SThread thread(true);
  // Joining a handle that has not started anything must return at once.
  thread.join();
  for (int i = 0; i < 3; ++i) {
    // From the second round on, the handle still has its old thread, which start joins first. That
    // is why the plain int can be incremented without a lock.
    thread.start(
        [](void* count) {
          ++*static_cast<int*>(count);
          throw std::runtime_error("ends only this thread");
        },
        &runs);
    // The thread may well have ended by now, but the handle counts as started until it is joined.
    EXPECT_TRUE(thread.isStarted());
  }
  thread.join();
  EXPECT_FALSE(thread.isStarted());
  EXPECT_EQ(runs, 3);
}

TEST(Thread, RunsOnWhenItsHandleIsNotToJoin) {
  // The thread can end only after its handle is gone, so a handle that joined would hang here.
  // Futures, not a latch: under the 32-bit build a latch can miss its wake-up and hang.
  struct Meeting {
    // One promise for each direction: the test tells the thread that the handle is gone, and the
    // thread tells the test that it got past its wait.
    std::promise<void> handleGone, threadDone;
    std::shared_future<void> gone = handleGone.get_future().share();
  };
  using Shared = std::shared_ptr<Meeting>;
  const Shared ours = std::make_shared<Meeting>();
  const auto meet = [](void* argument) {
    // The thread gets a shared pointer of its own on the heap and deletes it at the end, so the
    // promises outlive whichever side finishes first.
    const std::unique_ptr<Shared> theirs(static_cast<Shared*>(argument));
    (*theirs)->gone.wait();
    (*theirs)->threadDone.set_value();
  };
  std::future<void> threadDone = ours->threadDone.get_future();
  const test::Watchdog watchdog("a thread whose handle is not to join it");
  // The handle is a temporary that dies at the end of this statement, before the promise below is
  // kept.
  SThread(false).start(meet, new Shared(ours));
  ours->handleGone.set_value();
  test::awaitResult(threadDone, "the end of a thread whose handle is gone");
}

TEST(TickTimer, IsOneShortAcrossTheWrap) {
  test::TestClock clock;
  // This is 16 ms before a 32-bit millisecond counter wraps. After 15 ms the counter stands at
  // 0xFFFFFFFF and the timer is still exact. Another 17 ms take it past the wrap to 0x10, and the
  // timer counts 31 of the 32 ms that went by.
  clock.setNow(platform::Instant(0xFFFFFFF0ms));
  const STickTimer timer;
  clock.advance(15ms);
  EXPECT_EQ(timer.elapsed(), 15ms);
  clock.advance(17ms);
  EXPECT_TRUE(timer.isExpired(31ms));
  EXPECT_FALSE(timer.isExpired(32ms));
}

}  // namespace
}  // namespace KelvaneFramework
