#include "platform/file.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "descriptor.h"

namespace platform {
namespace {

class AppendedFile : public LogFile {
 public:
  explicit AppendedFile(native::Descriptor file) : file_(std::move(file)) {}

  bool append(std::string_view text) override {
    return write(file_.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

 private:
  const native::Descriptor file_;
};

}  // namespace

File createFile(const std::string& path) {
  File file(std::fopen(path.c_str(), "wbe"));
  if (!file) return file;
  // Some file systems send an emptied file to the disk when it is next closed, and emptying it
  // again waits for that. Previews are rewritten for every page, so that close comes now, while it
  // is free.
  const native::Descriptor closedAtOnce(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return file;
}

int removeFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int moveFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string lastSystemErrorText() { return std::generic_category().message(errno); }

std::string inCurrentFolder(const std::string& name) { return "./" + name; }

std::unique_ptr<LogFile> LogFile::open(const std::string& path) {
  constexpr mode_t kAsTheUmaskAllows = 0666;
  native::Descriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kAsTheUmaskAllows));
  return file.isOpen() ? std::make_unique<AppendedFile>(std::move(file)) : nullptr;
}

}  // namespace platform
