/*
 * Collects what is written to std::cerr and to the common logger in two separate texts under one
 * mutex, and gives each back line by line when asked.
 */
#include "plugin/rig/recorded_output.h"

#include <iostream>
#include <sstream>

namespace test {
namespace {

// With this much set aside, recording goes on while a test lets allocations fail.
constexpr size_t kReserve = 1 << 16;

Texts takeLines(std::string& text) {
  Texts lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  text.clear();
  return lines;
}

}  // namespace

RecordedOutput::RecordedOutput(host::LogLevel level) : level_(level) {
  errors_.reserve(kReserve);
  log_.reserve(kReserve);
  // Without a buffer, std::cout discards what is written to it until the destructor puts the
  // former one back.
  formerOutput_ = std::cout.rdbuf(nullptr);
  formerErrors_ = std::cerr.rdbuf(this);
  host::replaceCommonLogger(this);
}

RecordedOutput::~RecordedOutput() {
  // The logger and the streams must let go of this object before its members are destroyed.
  host::replaceCommonLogger(nullptr);
  std::cerr.rdbuf(formerErrors_);
  std::cout.rdbuf(formerOutput_);
}

Texts RecordedOutput::takeErrors() {
  const primitives::MutexLock lock(mutex_);
  return takeLines(errors_);
}

Texts RecordedOutput::takeLog() {
  const primitives::MutexLock lock(mutex_);
  return takeLines(log_);
}

std::streamsize RecordedOutput::xsputn(const char* text, std::streamsize length) {
  const primitives::MutexLock lock(mutex_);
  errors_.append(text, size_t(length));
  return length;
}

// The stream has no put area, so single characters arrive here and take the same locked path as
// whole texts.
int RecordedOutput::overflow(int character) {
  const char text = char(character);
  xsputn(&text, 1);
  return character;
}

void RecordedOutput::log(host::LogLevel, const char* message, const char*, int) noexcept {
  const primitives::MutexLock lock(mutex_);
  // An exception from append would end the process, as log is noexcept; the reserved space avoids
  // the allocation.
  log_.append(message).push_back('\n');
}

}  // namespace test
