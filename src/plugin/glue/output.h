// What the plug-in tells people: lines on the error stream and records in the host's log. All of it
// may be called from any thread, and works when memory has run out.
#pragma once

#include <exception>

#include "host/common_logger.h"

namespace plugin {

// The place that a record names. As a default argument it is the place of the call.
struct CallSite {
  CallSite(const char* inFile = __builtin_FILE(), int atLine = __builtin_LINE())
      : file(inFile), line(atLine) {}

  const char* file;
  int line;
};

// Writes "Error:", the text and the quoted detail to the error stream and the log. Then it pauses
// for half a second, in which the host picks the line up.
void ErrorOutput(const char* text, const char* detail = nullptr, CallSite site = {}) noexcept;

// Writes the text and the quoted detail to the log.
void InfoOutput(const char* text, const char* detail = nullptr, CallSite site = {}) noexcept;

[[gnu::format(printf, 3, 4)]] void logRecord(host::LogLevel level, CallSite site,
                                             const char* format, ...) noexcept;

// A record of the level Debug, Info or Error, formatted as by printf.
#define PLUGIN_LOG(level, ...) ::plugin::logRecord(::host::LogLevel::level, {}, __VA_ARGS__)

// Only the threads of a job of many pages log their work in detail, which each turns on for itself.
// So the steps that a single page shares with them are silent.
void logStepsOfThisThread() noexcept;
bool logsSteps() noexcept;

#define PLUGIN_STEP_LOG(level, ...) \
  (::plugin::logsSteps() ? PLUGIN_LOG(level, __VA_ARGS__) : void())

// On such a thread, logs its name with "start" now, and with "done" at the end of a scope that no
// exception leaves.
class LoggedStep {
 public:
  explicit LoggedStep(const char* name, CallSite site = {}) noexcept;
  LoggedStep(const LoggedStep&) = delete;
  LoggedStep& operator=(const LoggedStep&) = delete;
  ~LoggedStep();

 private:
  const char* const name_;
  const CallSite site_;
  const int exceptionsAtStart_ = std::uncaught_exceptions();
};

}  // namespace plugin
