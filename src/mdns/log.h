// The responder's log. It is silent unless somebody changes the settings, which the plug-in never
// does.
#pragma once

#include <string_view>

#include "mdns/format.h"

namespace mdns {

enum class LogLevel { Error = 0, SleepProxy = 2, Information = 3 };

// Writes the line to the standard error stream, but only with the debug flag.
void mDNSPlatformLogLine(const char* program, const char* text, LogLevel level);

struct LogSettings {
  bool loggingEnabled = false;  // lines other than errors are made
  bool packetLogging = false;   // messages are dumped
  bool debug = false;
  void (*writer)(const char* program, const char* text, LogLevel level) = mDNSPlatformLogLine;
};

inline LogSettings logSettings;

void mDNSLogMessage(LogLevel level, std::string_view format, FormatArguments arguments);

void logError(std::string_view format, const auto&... arguments) {
  mDNSLogMessage(LogLevel::Error, format, {FormatArgument(arguments)...});
}

void logProxy(std::string_view format, const auto&... arguments) {
  if (logSettings.loggingEnabled) {
    mDNSLogMessage(LogLevel::SleepProxy, format, {FormatArgument(arguments)...});
  }
}

void logInfo(std::string_view format, const auto&... arguments) {
  if (logSettings.loggingEnabled) {
    mDNSLogMessage(LogLevel::Information, format, {FormatArgument(arguments)...});
  }
}

// Rations a line that a peer can provoke at will.
class LogQuota {
 public:
  constexpr explicit LogQuota(int lines) : left_(lines) {}

  bool take() { return left_ > 0 && left_--; }

 private:
  int left_;
};

}  // namespace mdns
