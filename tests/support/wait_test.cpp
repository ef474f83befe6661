/*
 * Checks both ends of a wait: the result when its event comes, and the message when it does not.
 * Where giving up ends the program, a death test runs the wait in a child process and matches its
 * exit code and error stream.
 */
#include "support/wait.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ExitedWithCode;

constexpr WaitBound kShort = 50ms;

// What a wait that failed to give up would do: carry on, and end the program well.
[[noreturn]] void carryOnAndPass() {
  // Far longer than kShort, so a working guard speaks first; without one, the exit code fails the
  // test.
  std::this_thread::sleep_for(kLongestWait);
  std::_Exit(EXIT_SUCCESS);
}

struct WaitDeathTest : testing::Test {
  // A plainly forked child would lack the watching thread if the parent had already started it;
  // this style runs the program anew.
  WaitDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(WaitDeathTest, AWatchdogEndsTheProgramSayingWhatWasAwaited) {
  EXPECT_EXIT(
      {
        const Watchdog watchdog("a call that never returns", kShort);
        carryOnAndPass();
      },
      ExitedWithCode(EXIT_FAILURE), "Failure: waited 0.05 s in vain for a call that never returns");
}

TEST_F(WaitDeathTest, OfNestedWatchdogsTheFirstToRunOutSpeaks) {
  // From its head the list holds bounds of 60 s, 0.05 s and 30 s, so neither the newest nor the
  // oldest guard is the right one.
  EXPECT_EXIT(
      {
        const Watchdog outer("the whole step", kLongestWait);
        const Watchdog earlier("the first part", kShort);
        const Watchdog inner("the second part", 2 * kLongestWait);
        carryOnAndPass();
      },
      ExitedWithCode(EXIT_FAILURE), "in vain for the first part\n");
}

TEST_F(WaitDeathTest, AWatchdogWhoseScopeHasEndedStaysSilent) {
  // One guard leaves from the head of the list, the other from between two neighbours, which needs
  // the optional. The sleep of 200 ms outlasts both bounds of 50 ms.
  EXPECT_EXIT(
      {
        const Watchdog first("a long step", kLongestWait);
        { const Watchdog ended("a call that returns", kShort); }
        std::optional<Watchdog> middle(std::in_place, "another call that returns", kShort);
        const Watchdog last("another long step", kLongestWait);
        middle.reset();
        std::this_thread::sleep_for(4 * kShort);
        std::_Exit(EXIT_SUCCESS);
      },
      ExitedWithCode(EXIT_SUCCESS), "");
}

TEST_F(WaitDeathTest, AFutureWithoutAResultEndsTheProgram) {
  // Outlives the wait, as a promise destroyed without a value makes its future ready with an
  // exception.
  std::promise<int> never;
  EXPECT_EXIT(
      {
        awaitResult(never.get_future(), "a result that never comes", kShort);
        carryOnAndPass();
      },
      ExitedWithCode(EXIT_FAILURE), "waited 0.05 s in vain for a result that never comes");
}

TEST(Wait, GivesTheResultOrWhatWasAwaited) {
  EXPECT_EQ(awaitResult(std::async(std::launch::async, [] { return 7; }), "a seven"), 7);

  int asked = 0;
  EXPECT_TRUE(eventually([&] { return ++asked == 3; }, "a third question"));
  const testing::AssertionResult never = eventually([] { return false; }, "nothing", kShort);
  EXPECT_FALSE(never);
  EXPECT_STREQ(never.message(), "waited 0.05 s in vain for nothing");
  EXPECT_EQ(waitedInVain("a peer", kLongestWait), "waited 30 s in vain for a peer");
}

}  // namespace
}  // namespace test
