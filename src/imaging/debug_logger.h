// The diagnostic log of the image classes, apart from the framework's and the host's. It writes to
// the debug console and to KFTest.log as Debug.cfg says; both files lie in the current folder.
//
//   [Modules]
//   ImageProcessing=3    ; the sum of 1 for the console and 2 for the file
//   [Format]
//   ShowTime=1           ; likewise ShowModule and ShowThread
#pragma once

#include <memory>
#include <string>

#include "platform/debug_console.h"
#include "platform/file.h"

// Formats are those of printf, and a line is cut to 1023 characters. Any thread may print.
class AbstractLogger {
 public:
  virtual ~AbstractLogger() = default;

  // One line, after the time, module and thread as far as they are shown.
  virtual void Print(const char* format, ...) = 0;
  virtual void PrintW(const wchar_t* format, ...) = 0;

  // Only the text, with each LF as CR LF.
  virtual void PrintPlain(const char* format, ...) = 0;
  virtual void PrintPlainW(const wchar_t* format, ...) = 0;
};

AbstractLogger& ImageProcessingLogger();

class TPreferencesStorage {
 public:
  explicit TPreferencesStorage(std::string path) : path_(std::move(path)) {}

  // False, with `value` untouched, when the INI file has no such key.
  bool GetInt(const char* section, const char* key, int& value) const;

 private:
  const std::string path_;
};

// The file is created even if it is never enabled, and never truncated.
struct PrintingPolicyFile {
  PrintingPolicyFile();

  bool IsValid() const { return handle != nullptr; }
  bool Print(const char* text);

  std::unique_ptr<platform::LogFile> handle;
  bool enabled = true;
};

struct PrintingPolicyCombo {
  bool IsOn() const { return console_enabled || (file.IsValid() && file.enabled); }
  void Print(const char* text);

  void (*console)(const char* text) = platform::writeDebugConsole;
  bool console_enabled = true;
  PrintingPolicyFile file;
};

template <typename Policy>
class Logger : public AbstractLogger {
 public:
  // Reads the module's settings, once, and announces them on the console.
  explicit Logger(std::string module, Policy policy = {});

  void Print(const char* format, ...) override;
  void PrintW(const wchar_t* format, ...) override;
  void PrintPlain(const char* format, ...) override;
  void PrintPlainW(const wchar_t* format, ...) override;

 private:
  void WriteLine(const std::string& text);
  void WritePlain(const std::string& text);

  const std::string module_name;
  bool show_time = false;
  bool show_module = false;
  bool show_thread = false;
  Policy policy_;
};

extern template class Logger<PrintingPolicyCombo>;
