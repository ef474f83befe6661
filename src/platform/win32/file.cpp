#include "platform/file.h"

#include <cerrno>
#include <iterator>

#include "handle.h"
#include "primitives/mutex.h"

namespace platform {
namespace {

std::wstring widened(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring wide(size, L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size));
  return wide;
}

class AppendedFile : public LogFile {
 public:
  explicit AppendedFile(native::Handle file) : file_(std::move(file)) {}

  bool append(std::string_view text) override {
    const primitives::MutexLock lock(mutex_);
    // Other handles of the file, in this process or another, append under the same lock. A file
    // system without locks still gets the text.
    OVERLAPPED turn = {.Offset = kTurnOffset};
    const bool locked = LockFileEx(file_.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn);
    DWORD written = 0;
    const bool appended = SetFilePointerEx(file_.get(), {}, nullptr, FILE_END) &&
                          WriteFile(file_.get(), text.data(), text.size(), &written, nullptr) &&
                          written == text.size();
    if (locked) UnlockFileEx(file_.get(), 0, 1, 0, &turn);
    return appended;
  }

 private:
  // A byte far beyond any log, so that the lock keeps no reader from the text.
  static constexpr DWORD kTurnOffset = 0xFFFFFFFF;

  primitives::Mutex mutex_;
  const native::Handle file_ KF_PT_GUARDED_BY(mutex_);  // whose position moves
};

}  // namespace

File createFile(const std::string& path) { return File(_wfopen(widened(path).c_str(), L"wbN")); }

int removeFile(const std::string& path) { return _wremove(widened(path).c_str()) == 0 ? 0 : errno; }

int moveFile(const std::string& from, const std::string& to) {
  return _wrename(widened(from).c_str(), widened(to).c_str()) == 0 ? 0 : errno;
}

std::string lastSystemErrorText() {
  constexpr int kMostBytesPerCharacter = 3;
  wchar_t wide[500];
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), wide, std::size(wide), nullptr);
  std::string text(kMostBytesPerCharacter * length, '\0');
  text.resize(
      WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), text.size(), nullptr, nullptr));
  return text;
}

std::string inCurrentFolder(const std::string& name) { return ".\\" + name; }

std::unique_ptr<LogFile> LogFile::open(const std::string& path) {
  const HANDLE file = CreateFileW(widened(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<AppendedFile>(native::Handle(file));
}

}  // namespace platform
