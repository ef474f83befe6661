#include "mdns/log.h"

#include <array>
#include <cstdio>
#include <new>

namespace mdns {

void mDNSPlatformLogLine(const char*, const char* text, LogLevel) {
  if (!logSettings.debug) return;
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

void mDNSLogMessage(LogLevel level, std::string_view format, FormatArguments arguments) try {
  std::array<char, 512> line;
  mDNS_FormatArgs(line, format, arguments);
  logSettings.writer("mDNSKF", line.data(), level);
} catch (const std::bad_alloc&) {
  // The line is lost, but not the operation that it comes from, which may be the exit.
}

}  // namespace mdns
