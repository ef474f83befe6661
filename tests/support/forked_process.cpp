#include "support/forked_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

// Runs in the child: from here on the kernel kills it when the forking thread ends. A parent that
// ended before the call sends nothing any more, so the child follows it at once.
void dieWithTheParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(EXIT_FAILURE);
}

}  // namespace

ForkedProcess::ForkedProcess(const std::function<int()>& body) {
  const pid_t parent = getpid();
  id_ = fork();
  if (id_ < 0) throw std::runtime_error("cannot fork");
  if (id_ == 0) {
    dieWithTheParent(parent);
    setpgid(0, 0);
    int status = kThrew;
    // Nothing may leave the body: the child would go on with the parent's part of the program.
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  // Done on both sides, so that the group is there whichever comes first.
  setpgid(id_, id_);
}

ForkedProcess::ForkedProcess(ForkedProcess&& other) noexcept
    : id_(std::exchange(other.id_, -1)), status_(other.status_) {}

ForkedProcess& ForkedProcess::operator=(ForkedProcess&& other) noexcept {
  if (this != &other) {
    kill();
    id_ = std::exchange(other.id_, -1);
    status_ = other.status_;
  }
  return *this;
}

ForkedProcess::~ForkedProcess() { kill(); }

void ForkedProcess::signal(int number) const {
  if (id_ > 0 && !status_) ::kill(id_, number);
}

std::optional<int> ForkedProcess::status() {
  look(WNOHANG);
  return status_;
}

std::optional<int> ForkedProcess::waitForEnd(WaitBound bound) {
  happensWithin([this] { return status().has_value(); }, bound);
  return status_;
}

bool ForkedProcess::waitForStop(WaitBound bound) {
  bool stopped = false;
  happensWithin([&] { return (stopped = look(WNOHANG | WUNTRACED)) || status_; }, bound);
  return stopped;
}

void ForkedProcess::kill() {
  if (id_ <= 0 || status_) return;
  // While it is not reaped, no other process can have its number as a process or a group.
  ::kill(-id_, SIGKILL);
  ::kill(id_, SIGKILL);
  look(0);
}

bool ForkedProcess::look(int options) {
  if (id_ <= 0 || status_) return false;
  int status = 0;
  pid_t found = 0;
  while ((found = waitpid(id_, &status, options)) < 0 && errno == EINTR) {
  }
  if (found != id_) return false;
  if (WIFSTOPPED(status)) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
  return false;
}

}  // namespace test
