#include "support/forked_process.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "support/wait.h"

namespace test {
namespace {

using namespace std::chrono_literals;

// How soon the output that a stopped child holds open has to close after the program's end.
constexpr WaitBound kPromptly = 1s;

constexpr int kKilled = ForkedProcess::kSignalBase + SIGKILL;

constexpr ssize_t kNumberSize = sizeof(pid_t);

struct Ending {
  const char* how;
  void (*end)();
};

const Ending kEndings[] = {
    {"gives up", [] { giveUp("a call that never returns", kLongestWait); }},
    {"aborts", [] { std::abort(); }},
    {"crashes", [] { raise(SIGSEGV); }},
    {"ends without unwinding", [] { std::_Exit(EXIT_SUCCESS); }},
};

// While it lives, a process that a child of this one leaves behind becomes this one's child, so
// that its end can be seen here.
class AdoptingOrphans {
 public:
  AdoptingOrphans() { EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
  AdoptingOrphans(const AdoptingOrphans&) = delete;
  AdoptingOrphans& operator=(const AdoptingOrphans&) = delete;
  ~AdoptingOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// How a child of this process ended, as the exit status or 128 plus the signal; nothing when it has
// not ended within the bound.
std::optional<int> endOf(pid_t child, WaitBound bound) {
  int status = 0;
  if (!happensWithin([&] { return waitpid(child, &status, WNOHANG) == child; }, bound)) return {};
  return WIFEXITED(status) ? WEXITSTATUS(status) : ForkedProcess::kSignalBase + WTERMSIG(status);
}

// The program forks a child that stops with a pipe of the test open, tells the test its number,
// and ends. Only the kernel can end the child then: nothing in the program will.
TEST(ForkedProcess, DiesWhileStoppedWithTheProgramHoweverItEnds) {
  const AdoptingOrphans adopting;
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.how);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ForkedProcess program([&] {
      // A crash or a sanitizer would write its report, which here is no failure.
      dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
      auto* const child = new ForkedProcess([] { return raise(SIGSTOP); });
      const pid_t id = child->id();
      if (!child->waitForStop() || write(pipeEnds[1], &id, kNumberSize) != kNumberSize) return 1;
      ending.end();
      while (true) pause();
    });
    close(pipeEnds[1]);

    pid_t child = -1;
    EXPECT_TRUE(awaitReadable(pipeEnds[0], "the child's number") &&
                read(pipeEnds[0], &child, kNumberSize) == kNumberSize);
    char byte = 0;
    EXPECT_TRUE(awaitReadable(pipeEnds[0], "the pipe's end", kPromptly) &&
                read(pipeEnds[0], &byte, 1) == 0);
    close(pipeEnds[0]);
    EXPECT_TRUE(program.waitForEnd());

    if (child <= 0) continue;
    const std::optional<int> childEnd = endOf(child, kPromptly);
    EXPECT_EQ(childEnd, kKilled) << "the child is still there";
    if (!childEnd) {
      // The program has to go first, or the child would not be this process's to reap.
      program.kill();
      kill(child, SIGKILL);
      endOf(child, kLongestWait);
    }
  }
}

TEST(ForkedProcess, TellsHowItEndedAndWhetherItStopped) {
  ForkedProcess exits([] { return 7; });
  EXPECT_FALSE(exits.waitForStop());
  EXPECT_EQ(exits.status(), 7);

  ForkedProcess throws([]() -> int { throw 1; });
  EXPECT_EQ(throws.waitForEnd(), ForkedProcess::kThrew);

  ForkedProcess stops([] { return raise(SIGSTOP); });
  EXPECT_TRUE(stops.waitForStop());
  EXPECT_FALSE(stops.status());
  stops.signal(SIGCONT);
  EXPECT_EQ(stops.waitForEnd(), 0);

  ForkedProcess waits([] { return pause(); });
  EXPECT_FALSE(waits.status());
  waits.kill();
  EXPECT_EQ(waits.status(), kKilled);
}

}  // namespace
}  // namespace test
