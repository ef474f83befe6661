// Files. Paths are UTF-8 on every system, and no file is inherited by a child process.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Creates or empties a file, to write bytes to. After null, lastSystemErrorText() tells why.
File createFile(const std::string& path);

// Each answers 0, or the C library's error number. Remove a file before moving another to its name.
int removeFile(const std::string& path);
int moveFile(const std::string& from, const std::string& to);

// The system's words, in UTF-8, for the latest failure of one of its calls on this thread.
std::string lastSystemErrorText();

// The path of a file in the current folder, as the system writes it.
std::string inCurrentFolder(const std::string& name);

// A file that only grows, and that others may read and write meanwhile.
class LogFile {
 public:
  // Creates the file if there is none. Null when it cannot be opened.
  static std::unique_ptr<LogFile> open(const std::string& path);

  virtual ~LogFile() = default;

  // May be called from any thread: each text stays in one piece.
  virtual bool append(std::string_view text) = 0;
};

}  // namespace platform
