#include "framework/log/logger.h"

#include <log4cplus/configurator.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "framework/base/global_locks.h"
#include "framework/base/shared_ptr.h"
#include "platform/clock.h"
#include "primitives/immortal.h"

namespace KelvaneFramework {

TKFString HexDump(std::span<const uint8_t> bytes, uint32_t maxShown) {
  char piece[32];
  KFSprintf(piece, "%u bytes:", bytes.size());
  std::string text = piece;
  for (const uint8_t byte : bytes.first(std::min<size_t>(bytes.size(), maxShown))) {
    text.append(piece, KFSprintf(piece, " %02x", byte));
  }
  if (bytes.size() > maxShown) text += "...";
  return text.c_str();
}

namespace Logger {

class SLoggerImpl {
 public:
  explicit SLoggerImpl(const char* category)
      : name(category), logger(log4cplus::Logger::getInstance(category)) {}

  const TKFString name;
  const log4cplus::Logger logger;
};

namespace {

constexpr uint32_t kMessageSize = 1024;
constexpr log4cplus::LogLevel kLevelStep = 10000;

log4cplus::LogLevel libraryLevel(Level level) {
  return level >= Level::Trace && level <= Level::Fatal ? int(level) * kLevelStep : 0;
}

// A host may exit while a scan's threads still run, and log4cplus is then destroyed under them.
// So it is used only while such an object lives and is true, which no new one is from the exit on.
class LibraryUse {
 public:
  LibraryUse() {
    // Handlers run before the destructors of all that was there when they were registered.
    [[maybe_unused]] static const int registered = std::atexit(close);
    ++users_;
  }
  LibraryUse(const LibraryUse&) = delete;
  LibraryUse& operator=(const LibraryUse&) = delete;
  ~LibraryUse() { --users_; }

  explicit operator bool() const { return !closed_; }

 private:
  static void close() {
    closed_ = true;
    // Windows has ended the other threads by now, wherever they were.
    const platform::Deadline deadline(std::chrono::seconds(1));
    while (users_ > 0 && !deadline.passed()) platform::sleepFor(std::chrono::milliseconds(1));
  }

  static inline std::atomic<int> users_ = 0;
  static inline std::atomic<bool> closed_ = false;
};

// log4cplus complains on the host's standard error about a message that has no appender at all.
void giveRootAnAppender() {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  if (root.getAllAppenders().empty()) {
    root.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender));
  }
}

// "a::b::f" for "int a::{anonymous}::b::f(char) const", however the compiler spells it.
std::string qualifiedName(std::string signature) {
  for (const std::string_view unnamed : {"{anonymous}::", "(anonymous namespace)::"}) {
    for (size_t at; (at = signature.find(unnamed)) != signature.npos;) {
      signature.erase(at, unnamed.size());
    }
  }
  const std::string head = signature.substr(0, signature.find('('));
  return head.substr(head.find_last_of(" *&") + 1);
}

// The loggers by name. None leaves before the process ends.
class Registry {
 public:
  SLoggerPtr obtain(const char* category) {
    const SLock lock(globalLock<GlobalLock::Loggers>());
    if (const auto found = loggers_.find(category); found != loggers_.end()) {
      return found->second.get();
    }
    if (loggers_.empty()) giveRootAnAppender();
    const SSharedPtr<SLoggerImpl> logger(new SLoggerImpl(category));
    loggers_.emplace(logger->name.c_str(), logger);
    return logger.get();
  }

 private:
  // The keys are the names that the loggers hold.
  std::map<const char*, SSharedPtr<SLoggerImpl>, StrLess> loggers_
      KF_GUARDED_BY(globalLock<GlobalLock::Loggers>());
};

}  // namespace

SLoggerPtr GetLogger(const char* category) try {
  static primitives::Immortal<Registry> registry;
  const LibraryUse use;
  return use ? registry->obtain(category) : nullptr;
} catch (const std::exception&) {
  return nullptr;
}

bool IsEnabled(SLoggerPtr logger, Level level) {
  const LibraryUse use;
  return use && logger && logger->logger.isEnabledFor(libraryLevel(level));
}

void WriteList(SLoggerPtr logger, Level level, const char* file, const char* function, int line,
               const char* format, FormatArguments arguments) try {
  const LibraryUse use;
  if (!IsEnabled(logger, level)) return;
  char message[kMessageSize];
  KFVSnprintf(message, kMessageSize, format, arguments);
  logger->logger.forcedLog(libraryLevel(level), message, file, line,
                           qualifiedName(function).c_str());
} catch (const std::exception&) {
  // A message is not worth the operation that it tells of.
}

void Configure(const TKFString& path) try {
  log4cplus::Hierarchy& hierarchy = log4cplus::Logger::getDefaultHierarchy();
  hierarchy.resetConfiguration();
  // Having no file is the usual case, and no reason for a complaint on standard error.
  if (std::ifstream(path.c_str())) {
    log4cplus::PropertyConfigurator::doConfigure(path.c_str(), hierarchy, 0);
  }
  giveRootAnAppender();
} catch (const std::exception&) {
  // The host goes on with as much logging as was set up.
}

}  // namespace Logger
}  // namespace KelvaneFramework
