/*
 * Runs a program with one socket as its input, output and error, and gathers what it writes.
 * Reading goes through collect, which also watches for the program's end and enforces the
 * deadline; waitForOutput, write and wait call it until they have what they need. Text found by
 * one wait stays in the output, so a later wait can match it again.
 */
#include "support/child_process.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "platform/environment.h"

namespace test {
namespace {

constexpr int kCannotRun = 127;

// A program's own children may keep its output open, so its end is looked for this often.
constexpr std::chrono::milliseconds kLookEvery{20};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>& variables, WaitBound bound)
    : bound_(bound) {
  const std::string path = platform::environmentVariable("PATH").value_or("/usr/bin");
  std::vector<std::string> words = {"/usr/bin/env", "PATH=" + path + ":/usr/sbin:/sbin"};
  words.insert(words.end(), variables.begin(), variables.end());
  words.insert(words.end(), command.begin(), command.end());
  // The extra element stays null, as execv needs to find the end of the list. The pointers lead
  // into `words`, which must not change after this.
  std::vector<char*> arguments(words.size() + 1);
  for (size_t i = 0; i < words.size(); ++i) arguments[i] = words[i].data();

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("cannot start " + command.front());
  }
  channel_ = ends[0];
  process_ = ForkedProcess([&] {
    // The copies made by dup2 do not inherit close-on-exec, so the program keeps these three
    // streams and neither original end.
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(ends[1], stream);
    execv(arguments[0], arguments.data());
    // Reached only if execv fails; env itself ends with the same status when it cannot find the
    // command.
    return kCannotRun;
  });
  // With this copy left open, the channel would never report the end of the output.
  close(ends[1]);
}

ChildProcess::~ChildProcess() {
  process_.kill();
  close(channel_);
}

bool ChildProcess::waitForOutput(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  const std::string awaited = "the text '" + std::string(text) + "'";
  while (output_.find(text) == output_.npos) {
    if (!collect(deadline, awaited)) return false;
  }
  return true;
}

void ChildProcess::write(std::string_view input) {
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  while (!input.empty()) {
    // Output is watched for as well as room for input. A program that blocks on writing its output
    // would otherwise stop reading, and both sides would wait.
    pollfd watch = {channel_, POLLIN | POLLOUT, 0};
    poll(&watch, 1, static_cast<int>(kLookEvery.count()));
    if (std::chrono::steady_clock::now() >= deadline) collect(deadline, "it to take its input");
    if ((watch.revents & POLLIN) && !collect(deadline, "it to take its input")) return;
    const ssize_t sent = send(channel_, input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A program that no longer takes input is no error here; the rest is dropped, and its status
    // tells the story.
    if (sent < 0 && errno != EAGAIN) return;
    if (sent > 0) input.remove_prefix(sent);
  }
}

// Only the writing half closes, so output can still be read.
void ChildProcess::closeInput() { shutdown(channel_, SHUT_WR); }

void ChildProcess::signal(int number) { process_.signal(number); }

int ChildProcess::wait() {
  closeInput();
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  while (collect(deadline, "its end")) {
  }
  return *process_.status();
}

// Waits for more output. False when the program has ended and none is left. Past the deadline, the
// program is killed and the wait for `awaited` throws.
bool ChildProcess::collect(std::chrono::steady_clock::time_point deadline,
                           std::string_view awaited) {
  while (true) {
    // Asked before the poll: what the program wrote before its end is then already in the channel,
    // and a poll without waiting finds it.
    const bool ended = process_.status().has_value();
    if (!ended && std::chrono::steady_clock::now() >= deadline) {
      process_.kill();
      throw std::runtime_error(waitedInVain(awaited, bound_) + "; the program wrote:\n" + output_);
    }
    pollfd watch = {channel_, POLLIN, 0};
    const bool ready = poll(&watch, 1, ended ? 0 : static_cast<int>(kLookEvery.count())) > 0;
    char piece[4096];
    const ssize_t size = ready ? read(channel_, piece, sizeof piece) : 0;
    if (size > 0) {
      output_.append(piece, size);
      return true;
    }
    if (ended) return false;
    if (ready && !process_.status()) {
      // Its output has closed, but it has not ended yet.
      std::this_thread::sleep_for(kLookEvery);
    }
  }
}

Outcome run(const std::vector<std::string>& command, std::string_view input, WaitBound bound) {
  ChildProcess child(command, {}, bound);
  child.write(input);
  const int status = child.wait();
  return {status, child.output()};
}

}  // namespace test
