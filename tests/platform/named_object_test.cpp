/*
 * Tests named mutexes and events inside a single process, by opening the same name several times
 * and from several threads. A mutex belongs to a thread, so whether it is taken can only be asked
 * from another thread. Waits are bounded by a watchdog or by the test clock, so a mistake ends the
 * test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/named_event.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "support/test_clock.h"
#include "support/wait.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Outcome = NamedMutex::Outcome;

// A wait that ought to end at once is caught long before the minute for which a lock waits.
static_assert(test::kLongestWait < 1min);

// The process id keeps runs at the same time from sharing these objects, whose names reach beyond
// one process.
const std::string kName = "kf-test-" + std::to_string(processId());

// Needs a thread of its own, as the owner's thread could simply lock again. The unlock also runs
// after NotOwned, and must then take nothing from the real owner.
Outcome tryOnAnotherThread(const std::string& name) {
  return std::async(std::launch::async,
                    [&name] {
                      const auto mutex = NamedMutex::open(name);
                      const Outcome outcome = mutex->lock(0s);
                      mutex->unlock();
                      return outcome;
                    })
      .get();
}

TEST(NamedMutex, KeepsOthersOutUntilItsOwnerHasUnlockedItAsOftenAsLocked) {
  const test::Watchdog watchdog("taking a mutex whose owner has ended");
  const auto mutex = NamedMutex::open(kName);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  mutex->unlock();
  // An unlock from a thread that is not the owner must not count. Two locks less the owner's one
  // unlock leave one, so the mutex is still taken until the owner unlocks again.
  std::thread([&] { mutex->unlock(); }).join();
  EXPECT_EQ(tryOnAnotherThread(kName), Outcome::NotOwned);
  mutex->unlock();
  EXPECT_EQ(tryOnAnotherThread(kName), Outcome::Owned);
}

TEST(NamedMutex, NamesThatLookLikePathsAreMutexesOfTheirOwn) {
  const auto mutex = NamedMutex::open(kName + "/a");
  ASSERT_TRUE(mutex);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  EXPECT_EQ(tryOnAnotherThread(kName + "/a"), Outcome::NotOwned);
  // With "/a" held, each of these must still be free. "/./a" would be the same mutex if names were
  // resolved as paths, and "%2Fa" if an escaped slash were confused with a literal one.
  for (const char* ending : {"%2Fa", "\\a", "/../../a", "/./a"}) {
    EXPECT_EQ(tryOnAnotherThread(kName + ending), Outcome::Owned) << ending;
  }
  mutex->unlock();
}

TEST(NamedMutex, AWaitLastsItsLimitOnTheLibrarysClock) {
  test::TestClock clock;
  const test::Watchdog watchdog("a wait of an hour on the library's clock");
  const auto mutex = NamedMutex::open(kName);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  // The loop moves the library's clock on by ten minutes for every real millisecond that the
  // waiter is not ready. An hour therefore takes at least six steps, and more if the clock moves
  // before the wait begins.
  auto waiter = std::async(std::launch::async, [] { return NamedMutex::open(kName)->lock(1h); });
  while (waiter.wait_for(1ms) != std::future_status::ready) clock.advance(10min);
  EXPECT_EQ(waiter.get(), Outcome::NotOwned);
  EXPECT_GE(clock.elapsed(), 1h);
  mutex->unlock();
}

TEST(NamedMutex, AnOwnerThatEndedIsReportedOnce) {
  const test::Watchdog watchdog("taking a mutex whose owner has ended");
  const auto mutex = NamedMutex::open(kName);
  // The thread ends without unlocking. The next owner learns of it through OwnerDied, and after
  // its unlock the mutex is an ordinary one again.
  std::thread([&] { EXPECT_EQ(mutex->lock(0s), Outcome::Owned); }).join();
  EXPECT_EQ(mutex->lock(1min), Outcome::OwnerDied);
  mutex->unlock();
  EXPECT_EQ(tryOnAnotherThread(kName), Outcome::Owned);
}

TEST(NamedMutex, StaysOneMutexWhileThreadsOpenAndCloseIt) {
  const test::Watchdog watchdog("three threads taking turns with a mutex");
  std::atomic<int> inside = 0;
  const auto work = [&] {
    for (int round = 0; round < 100; ++round) {
      // Opened and closed in every round, so one thread may close the last handle just as another
      // opens the name. If that produced two mutexes, two threads could be inside and the count
      // would reach 2.
      const auto mutex = NamedMutex::open(kName);
      ASSERT_TRUE(mutex);
      ASSERT_EQ(mutex->lock(1min), Outcome::Owned);
      EXPECT_EQ(++inside, 1);
      std::this_thread::yield();
      --inside;
      mutex->unlock();
    }
  };
  // Destroyed first, being declared last: the threads are joined while the lambda, the counter and
  // the watchdog still exist.
  const std::jthread threads[] = {std::jthread(work), std::jthread(work), std::jthread(work)};
}

TEST(NamedEvent, IsSeenOnceByThoseWhoOpenItAndGoesWithItsLastHolder) {
  const std::string name = "Local\\" + kName;
  EXPECT_FALSE(NamedEvent::open(name));
  auto event = NamedEvent::create(name);
  ASSERT_TRUE(event);
  // Each open here is a temporary that closes at the end of its statement, so the event lives on
  // through the holder above. reset() tells whether the event was set and clears it, hence true
  // once and then false.
  EXPECT_FALSE(NamedEvent::open(name)->reset());
  event->set();
  EXPECT_TRUE(NamedEvent::open(name)->reset());
  EXPECT_FALSE(NamedEvent::open(name)->reset());
  // Set again just before its last holder lets go: the name must then be gone, and an event
  // created anew must not start out set.
  event->set();
  event = nullptr;
  EXPECT_FALSE(NamedEvent::open(name));
  EXPECT_FALSE(NamedEvent::create(name)->reset());
}

}  // namespace
}  // namespace platform
