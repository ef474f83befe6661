// Other programs, run by a test. Linux only.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/forked_process.h"
#include "support/wait_core.h"

namespace test {

// A program whose standard output and error are collected together. It is killed, with its own
// children, when this object goes; and by itself with the thread that started it, as a
// ForkedProcess is. A wait that the program neither answers nor ends within `bound` kills it and
// throws, saying what it waited for and what the program wrote, so that a hung peer fails its test
// instead of holding it.
class ChildProcess {
 public:
  // The command is searched for in PATH and the sbin folders. `variables` are "NAME=value".
  explicit ChildProcess(const std::vector<std::string>& command,
                        const std::vector<std::string>& variables = {},
                        WaitBound bound = kLongestWait);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits until the output holds `text`. False when the program has ended without it.
  bool waitForOutput(std::string_view text);

  // Both are for its standard input.
  void write(std::string_view input);
  void closeInput();

  void signal(int number);

  // Closes its input and waits for its end. The exit status, or 128 plus the signal that ended it.
  int wait();

  // What has been collected by the waits so far.
  const std::string& output() const { return output_; }

 private:
  bool collect(std::chrono::steady_clock::time_point deadline, std::string_view awaited);

  WaitBound bound_;
  int channel_ = -1;
  ForkedProcess process_;
  std::string output_;
};

struct Outcome {
  int status;
  std::string output;
};

Outcome run(const std::vector<std::string>& command, std::string_view input = {},
            WaitBound bound = kLongestWait);

}  // namespace test
