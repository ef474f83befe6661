#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test {

struct LogLine {
  std::string category;
  int level;  // log4cplus's
  std::string function;
  std::string message;
};

// Collects what the framework logs, at every level and from every thread, for as long as it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  std::vector<LogLine> lines() const;
  std::vector<std::string> messages() const;
  // Each as "function: message", of one category.
  std::vector<std::string> attributed(std::string_view category) const;

 private:
  class Appender;
  Appender* appender_;  // owned by log4cplus
};

}  // namespace test
