/*
 * Formats messages in buffers on the stack and sends them to the error stream, the host's log or
 * both. ErrorOutput does both and then sleeps, InfoOutput only logs, and whatever goes to the log
 * passes through logRecord, which drops the levels that the logger has turned off. A flag kept per
 * thread decides whether a LoggedStep writes anything.
 */
#include "plugin/glue/output.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

#include "platform/clock.h"

namespace plugin {
namespace {

using host::LogLevel;

constexpr auto kPauseAfterError = std::chrono::milliseconds(500);
constexpr size_t kLineSize = 4096;

constinit thread_local bool stepsAreLogged = false;

std::string_view trimmed(std::string_view text) {
  const auto isBlank = [](unsigned char character) { return std::isspace(character) != 0; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// In one piece, so that the lines of two threads do not mix. `line` has room for the line end.
void writeToErrorStream(char* line) {
  const size_t length = std::strlen(line);
  // Overwrites the final zero byte, which is put back below because ErrorOutput still has to log
  // the same buffer as a string.
  line[length] = '\n';
  std::cerr.write(line, std::streamsize(length + 1)).flush();
  line[length] = '\0';
}

}  // namespace

void ErrorOutput(const char* text, const char* detail, CallSite site) noexcept {
  char line[kLineSize];
  if (detail) {
    const std::string_view shown = trimmed(detail);
    // The precision is needed because the trimmed view has no zero byte at its end. Longer lines
    // are cut to the buffer.
    std::snprintf(line, sizeof line, "Error:%s \"%.*s\"", text, int(shown.size()), shown.data());
  } else {
    std::snprintf(line, sizeof line, "Error:%s", text);
  }
  writeToErrorStream(line);
  logRecord(LogLevel::Error, site, "%s", line);
  platform::sleepFor(kPauseAfterError);
}

void InfoOutput(const char* text, const char* detail, CallSite site) noexcept {
  if (detail) {
    logRecord(LogLevel::Info, site, "%s \"%s\"", text, detail);
  } else {
    logRecord(LogLevel::Info, site, "%s", text);
  }
}

void logRecord(LogLevel level, CallSite site, const char* format, ...) noexcept {
  host::Logger& logger = CommonLogger();
  if (!logger.isEnabledFor(level)) return;

  char message[kLineSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  logger.log(level, message, site.file, site.line);
}

void logStepsOfThisThread() noexcept { stepsAreLogged = true; }

bool logsSteps() noexcept { return stepsAreLogged; }

LoggedStep::LoggedStep(const char* name, CallSite site) noexcept : name_(name), site_(site) {
  if (logsSteps()) logRecord(LogLevel::Info, site_, "%s start", name_);
}

LoggedStep::~LoggedStep() {
  // Compares counts instead of testing for zero, so that a step begun while another exception is
  // already unwinding the stack still logs its end.
  if (logsSteps() && std::uncaught_exceptions() == exceptionsAtStart_) {
    logRecord(LogLevel::Info, site_, "%s done", name_);
  }
}

}  // namespace plugin
