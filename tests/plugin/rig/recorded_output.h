#pragma once

#include <streambuf>
#include <string>
#include <vector>

#include "host/common_logger.h"
#include "primitives/mutex.h"

namespace test {

using Texts = std::vector<std::string>;

// Takes the place of the error stream and of the host's log for as long as it lives, and silences
// the standard output stream. Declare it before whatever starts threads.
class RecordedOutput : private std::streambuf, private host::Logger {
 public:
  // The log gets the records of this level and above.
  explicit RecordedOutput(host::LogLevel level = host::LogLevel::Error);
  ~RecordedOutput() override;

  // Each answers what has been written since it was last asked: lines without their ends, and
  // records without their levels.
  Texts takeErrors();
  Texts takeLog();

 private:
  std::streamsize xsputn(const char* text, std::streamsize length) override;
  int overflow(int character) override;
  bool isEnabledFor(host::LogLevel level) const noexcept override { return level >= level_; }
  void log(host::LogLevel, const char* message, const char*, int) noexcept override;

  const host::LogLevel level_;
  primitives::Mutex mutex_;
  std::string errors_ KF_GUARDED_BY(mutex_);
  std::string log_ KF_GUARDED_BY(mutex_);
  std::streambuf* formerOutput_;
  std::streambuf* formerErrors_;
};

}  // namespace test
