// The log that the host shares with its plug-ins.
#pragma once

#include "host/export.h"

namespace host {

enum class LogLevel { Debug = 10000, Info = 20000, Error = 40000 };

// All members may be called from any thread.
class Logger {
 public:
  virtual ~Logger() = default;

  virtual bool isEnabledFor(LogLevel level) const noexcept = 0;
  virtual void log(LogLevel level, const char* message, const char* file, int line) noexcept = 0;
};

// Null brings the host's own back, which appends every record to the file $KF_HOST_LOG and is
// disabled without one. The logger must outlive every thread that may still write to it.
HOST_EXPORT void replaceCommonLogger(Logger* logger) noexcept;

}  // namespace host

HOST_EXPORT host::Logger& CommonLogger() noexcept;
