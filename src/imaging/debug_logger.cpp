/*
 * Formats diagnostic messages and passes them to the debug console and a log file. The logger is
 * built on the first call of ImageProcessingLogger, when it reads its settings and sets the
 * switches of its policy. After that, a print call returns early if both outputs are off.
 * Otherwise it formats into a bounded buffer, adds marks or expands line feeds, and ends in
 * PrintingPolicyCombo::Print.
 */
#include "imaging/debug_logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "platform/ini_file.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "primitives/immortal.h"

namespace {

constexpr const char* kSettingsFile = "Debug.cfg";
constexpr const char* kLogFile = "KFTest.log";

// The longest output in characters, with the line end but without the closing null.
constexpr size_t kMaxLine = 1023;
constexpr std::string_view kLineEnd = "\r\n";

constexpr int kConsoleMode = 1;
constexpr int kFileMode = 2;
constexpr int kBeepMode = 4;  // only ever announced

std::string formatted(const char* format, va_list arguments) {
  char text[kMaxLine + 1] = "";
  std::vsnprintf(text, sizeof text, format, arguments);
  return text;
}

std::string formatted(const wchar_t* format, va_list arguments) {
  // Neither call ends a text that it has to cut, so the last element is kept from them.
  wchar_t wide[kMaxLine + 2] = L"";
  std::vswprintf(wide, kMaxLine + 1, format, arguments);
  char text[kMaxLine + 1] = "";
  // The conversion follows the LC_CTYPE locale of the process. At most kMaxLine bytes are written
  // into an array that starts as zeros, so a null still follows them.
  std::wcstombs(text, wide, kMaxLine);
  return text;
}

std::string timeStamp() {
  const platform::LocalTime now = platform::toLocalTime(platform::wallTime());
  char text[80];
  std::snprintf(text, sizeof text, "[%4u/%02u/%02u %02u:%02u:%02u.%03u]", now.year, now.month,
                now.day, now.hour, now.minute, now.second, now.millisecond);
  return text;
}

std::string threadMark() {
  char text[16];
  std::snprintf(text, sizeof text, "{%X}", platform::threadId());
  return text;
}

// `mode` is a sum of bits, so 3 names both the console and the file. A mode with none of the three
// known bits, such as 8, adds no phrase, since "does not log" is kept for 0.
std::string announcement(const std::string& module, int mode, const std::string& settingsPath) {
  std::string text = "Module " + module;
  if (mode & kConsoleMode) text += " logs to debug console";
  if (mode & kFileMode) text += " logs to file";
  if (mode & kBeepMode) text += " beeps";
  if (mode == 0) text += " does not log";
  return text.append(". For settings see: ").append(settingsPath).append(kLineEnd);
}

}  // namespace

AbstractLogger& ImageProcessingLogger() {
  // A local static is built once, even when several threads make the first call together. The name
  // is also the key looked up in the [Modules] section.
  static primitives::Immortal<Logger<PrintingPolicyCombo>> logger("ImageProcessing");
  return *logger;
}

bool TPreferencesStorage::GetInt(const char* section, const char* key, int& value) const {
  // An absent key shows only by following the fallback wherever it goes.
  constexpr int kUnlikely = 6844;
  if (path_.empty()) return false;
  const int stored = platform::readIniInteger(path_, section, key, kUnlikely);
  // Without the key the two reads give 6844 and 0. If 6844 itself is stored, both give 6844 and
  // the value counts as found.
  if (stored == kUnlikely && platform::readIniInteger(path_, section, key, 0) == 0) return false;
  value = stored;
  return true;
}

PrintingPolicyFile::PrintingPolicyFile()
    : handle(platform::LogFile::open(platform::inCurrentFolder(kLogFile))) {}

bool PrintingPolicyFile::Print(const char* text) {
  return IsValid() && enabled && text && handle->append(text);
}

// The file tests its own switch and handle, so only the console's switch is tested here.
void PrintingPolicyCombo::Print(const char* text) {
  if (console_enabled) console(text);
  file.Print(text);
}

template <typename Policy>
Logger<Policy>::Logger(std::string module, Policy policy)
    : module_name(std::move(module)), policy_(std::move(policy)) {
  // By now the policy has been built and has opened the log file, which is why the file exists
  // whatever the settings say.
  const std::string path = platform::inCurrentFolder(kSettingsFile);
  const TPreferencesStorage preferences(path);
  // GetInt leaves `value` alone when a key is absent, so a missing setting counts as 0. Without a
  // settings file the module therefore logs nowhere and shows no marks.
  const auto setting = [&preferences](const char* section, const char* key) {
    int value = 0;
    preferences.GetInt(section, key, value);
    return value;
  };
  const int mode = setting("Modules", module_name.c_str());
  // Calls the console function directly, past the switches, so the announcement appears even for
  // mode 0 and never goes to the file.
  policy_.console(announcement(module_name, mode, path).c_str());
  policy_.console_enabled = mode & kConsoleMode;
  policy_.file.enabled = mode & kFileMode;
  show_time = setting("Format", "ShowTime") != 0;
  show_module = setting("Format", "ShowModule") != 0;
  show_thread = setting("Format", "ShowThread") != 0;
}

template <typename Policy>
void Logger<Policy>::Print(const char* format, ...) {
  // Tested before formatting, so that a silent logger costs little.
  if (!policy_.IsOn()) return;
  va_list arguments;
  va_start(arguments, format);
  WriteLine(formatted(format, arguments));
  va_end(arguments);
}

template <typename Policy>
void Logger<Policy>::PrintW(const wchar_t* format, ...) {
  if (!policy_.IsOn()) return;
  va_list arguments;
  va_start(arguments, format);
  WriteLine(formatted(format, arguments));
  va_end(arguments);
}

template <typename Policy>
void Logger<Policy>::PrintPlain(const char* format, ...) {
  if (!policy_.IsOn()) return;
  va_list arguments;
  va_start(arguments, format);
  WritePlain(formatted(format, arguments));
  va_end(arguments);
}

template <typename Policy>
void Logger<Policy>::PrintPlainW(const wchar_t* format, ...) {
  if (!policy_.IsOn()) return;
  va_list arguments;
  va_start(arguments, format);
  WritePlain(formatted(format, arguments));
  va_end(arguments);
}

template <typename Policy>
void Logger<Policy>::WriteLine(const std::string& text) {
  std::string line;
  // Puts a space before each mark but the first. With module and thread shown, a line reads
  // "ImageProcessing {1A}: text".
  const auto decorate = [&line](const std::string& mark) {
    line.append(line.empty() ? "" : " ").append(mark);
  };
  if (show_time) decorate(timeStamp());
  if (show_module) decorate(module_name);
  if (show_thread) decorate(threadMark());
  if (!line.empty()) line += ": ";
  line += text;
  // The text is cut to 1021 characters before CR LF is added, so a long line loses its tail but
  // not its line end.
  policy_.Print(line.substr(0, kMaxLine - kLineEnd.size()).append(kLineEnd).c_str());
}

template <typename Policy>
void Logger<Policy>::WritePlain(const std::string& text) {
  std::string expanded;
  for (const char letter : text) {
    if (letter == '\n') expanded += '\r';
    expanded += letter;
  }
  // The cut comes after the expansion, so each line feed uses up two of the 1023 characters.
  policy_.Print(expanded.substr(0, kMaxLine).c_str());
}

// The member templates are defined only in this file, and the header declares this instantiation
// extern. Another policy would need its own line here.
template class Logger<PrintingPolicyCombo>;
