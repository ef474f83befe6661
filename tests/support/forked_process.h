// A copy of the test program, forked to play another process. Linux only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>

#include "support/wait_core.h"

namespace test {

// A process forked from the calling thread that runs `body` and ends with what it returns, or with
// kThrew when it throws. It leads a process group of its own; the group is killed, and the process
// reaped, when this object goes.
//
// It also dies with the thread that forked it, and so with the test program however that ends: a
// test that gives up, an abort, a crash, _Exit. It does so even while it is stopped, so that it
// cannot hold the test's output open and make a failure look like a hang. A thread that ends
// before the test takes its children with it, so the thread that runs the test is the one to fork.
class ForkedProcess {
 public:
  static constexpr int kThrew = 125;
  // A status above it is this plus the signal that ended the process.
  static constexpr int kSignalBase = 128;

  // No process.
  ForkedProcess() = default;
  // Throws when it cannot fork.
  explicit ForkedProcess(const std::function<int()>& body);
  ForkedProcess(ForkedProcess&& other) noexcept;
  ForkedProcess& operator=(ForkedProcess&& other) noexcept;
  ~ForkedProcess();

  pid_t id() const { return id_; }

  // Unless it has ended.
  void signal(int number) const;

  // Answers at once how it ended, once it has: its exit status, or 128 plus the signal that ended
  // it. Nothing while it runs.
  std::optional<int> status();

  // Waits until it has ended, and answers how; nothing when it has not ended within the bound.
  std::optional<int> waitForEnd(WaitBound bound = kLongestWait);

  // Waits until it has stopped, and answers whether it did so before it ended or the bound passed.
  bool waitForStop(WaitBound bound = kLongestWait);

  // Kills it, with its group, and waits for its end.
  void kill();

 private:
  // Reaps it if it has ended or, with `options` holding WUNTRACED, stopped; answers whether it
  // stopped.
  bool look(int options);

  pid_t id_ = -1;
  std::optional<int> status_;
};

}  // namespace test
