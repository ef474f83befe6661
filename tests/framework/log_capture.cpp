/*
 * Collects log events in memory through an appender hung on log4cplus's root logger. Logging
 * threads add lines under a mutex, and the queries work on a copy taken under the same mutex, so
 * they may run while others log. Captures must not overlap: the end of one resets the whole
 * hierarchy and would detach the other.
 */
#include "framework/log_capture.h"

#include <log4cplus/appender.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <log4cplus/spi/loggingevent.h>

#include "primitives/mutex.h"

namespace test {

class LogCapture::Appender : public log4cplus::Appender {
 public:
  // log4cplus wants this call in the most derived destructor, since it calls the virtual close(),
  // which the base class leaves pure.
  ~Appender() override { destructorImpl(); }
  void close() override {}

  std::vector<LogLine> lines() {
    const primitives::MutexLock lock(mutex_);
    return lines_;
  }

 private:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    const primitives::MutexLock lock(mutex_);
    lines_.push_back(
        {event.getLoggerName(), event.getLogLevel(), event.getFunction(), event.getMessage()});
  }

  primitives::Mutex mutex_;
  std::vector<LogLine> lines_ KF_GUARDED_BY(mutex_);
};

LogCapture::LogCapture() : appender_(new Appender) {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  root.setLogLevel(log4cplus::TRACE_LOG_LEVEL);
  // The shared pointer makes log4cplus the owner. The raw appender_ stays valid until the
  // destructor resets the configuration.
  root.addAppender(log4cplus::SharedAppenderPtr(appender_));
}

LogCapture::~LogCapture() {
  log4cplus::Logger::getDefaultHierarchy().resetConfiguration();
  // With no appender at all, log4cplus would complain on stderr at the next event, so a silent one
  // takes the place.
  log4cplus::Logger::getRoot().addAppender(
      log4cplus::SharedAppenderPtr(new log4cplus::NullAppender));
}

std::vector<LogLine> LogCapture::lines() const { return appender_->lines(); }

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> messages;
  for (const LogLine& line : lines()) messages.push_back(line.message);
  return messages;
}

std::vector<std::string> LogCapture::attributed(std::string_view category) const {
  std::vector<std::string> attributed;
  for (const LogLine& line : lines()) {
    if (line.category == category) attributed.push_back(line.function + ": " + line.message);
  }
  return attributed;
}

}  // namespace test
