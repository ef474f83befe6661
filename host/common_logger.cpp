#include "host/common_logger.h"

#include <atomic>
#include <new>
#include <string>

#include "platform/environment.h"
#include "platform/file.h"

namespace host {
namespace {

const char* levelName(LogLevel level) {
  if (level >= LogLevel::Error) return "ERROR";
  return level >= LogLevel::Info ? "INFO" : "DEBUG";
}

class FileLogger : public Logger {
 public:
  FileLogger() {
    const auto path = platform::environmentVariable("KF_HOST_LOG");
    if (path) file_ = platform::LogFile::open(*path);
  }

  bool isEnabledFor(LogLevel) const noexcept override { return file_ != nullptr; }

  void log(LogLevel level, const char* message, const char* file, int line) noexcept override {
    if (!file_) return;
    try {
      file_->append(std::string(levelName(level)) + ' ' + message + " [" + file + ':' +
                    std::to_string(line) + "]\n");
    } catch (const std::bad_alloc&) {
      // The record is lost, and there is nowhere to say so.
    }
  }

 private:
  std::unique_ptr<platform::LogFile> file_;
};

// Never destroyed: a plug-in's thread may still write while the process ends.
Logger* const ownLogger = new FileLogger;
std::atomic<Logger*> currentLogger = ownLogger;

}  // namespace

void replaceCommonLogger(Logger* logger) noexcept { currentLogger = logger ? logger : ownLogger; }

}  // namespace host

host::Logger& CommonLogger() noexcept { return *host::currentLogger; }
