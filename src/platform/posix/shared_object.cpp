#include "shared_object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>

namespace platform::native {
namespace {

// Another try is needed only when a process closes or dies at the very moment of this one, or has
// died while it made the object.
constexpr int kOpenTries = 100;

// A maker lets the file grow by this last byte, which nothing reads, once the memory is ready: a
// file that is shorter is one whose maker is still at work, or never finished.
constexpr size_t kFullSize = SharedObject::kSize + 1;

// A maker or a remover holds the file alone for a moment only, unless it has been stopped.
constexpr auto kPauseWhileHeldAlone = std::chrono::milliseconds(5);

std::optional<std::string> privateFolder() {
  for (const char* parent : {"/dev/shm", "/tmp"}) {
    const std::string path = std::string(parent) + "/kf-" + std::to_string(geteuid());
    mkdir(path.c_str(), S_IRWXU);
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == geteuid() && !(status.st_mode & (S_IWGRP | S_IWOTH))) {
      return path;
    }
  }
  return std::nullopt;
}

bool isPlain(char letter) {
  return (letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'z') ||
         (letter >= 'A' && letter <= 'Z') || letter == '.' || letter == '-' || letter == '_';
}

std::string escaped(std::string_view name) {
  std::string result;
  for (const char letter : name) {
    char code[4] = {letter};
    if (!isPlain(letter)) {
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(letter));
    }
    result += code;
  }
  return result;
}

// These locks belong to the open file, so two holders in one process count as two. None waits.
bool lockFile(const Descriptor& file, short type) {
  struct flock lock = {};
  lock.l_type = type;
  while (fcntl(file.get(), F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool holdAlone(const Descriptor& file) { return lockFile(file, F_WRLCK); }

enum class Turn { Taken, Busy, Failed };

Turn holdWithOthers(const Descriptor& file, const Deadline& deadline) {
  while (!lockFile(file, F_RDLCK)) {
    if (errno != EAGAIN && errno != EACCES) return Turn::Failed;
    if (deadline.passed()) return Turn::Busy;
    sleepFor(kPauseWhileHeldAlone);
  }
  return Turn::Taken;
}

// None once the file has been removed.
std::optional<size_t> sizeInFolder(const Descriptor& file) {
  struct stat status;
  if (fstat(file.get(), &status) != 0 || status.st_nlink == 0) return std::nullopt;
  return status.st_size;
}

}  // namespace

SharedObject::Opened SharedObject::open(std::string_view kind, std::string_view name,
                                        Initializer initialize, const Deadline& deadline) {
  const auto folder = privateFolder();
  if (!folder) return {};
  const std::string path = *folder + "/" + std::string(kind) + "-" + escaped(name);
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (initialize ? O_CREAT : 0);

  for (int tries = 0; tries < kOpenTries; ++tries) {
    Descriptor opened(::open(path.c_str(), flags, S_IRUSR | S_IWUSR));
    if (!opened.isOpen()) return {};
    auto object = std::make_unique<SharedObject>(path, std::move(opened));
    const Descriptor& file = object->file_;
    if (holdAlone(file)) {
      if (!initialize || !object->make(initialize)) return {};
    }
    switch (holdWithOthers(file, deadline)) {
      case Turn::Taken:
        break;
      case Turn::Busy:
        return {.busy = true};
      case Turn::Failed:
        return {};
    }
    // Else it has been removed, or was left unfinished, which this object removes as it goes when
    // nobody else holds it.
    if (sizeInFolder(file) == kFullSize) return {.object = std::move(object)};
  }
  return {};
}

// Allocating the memory first keeps a full file system from raising a signal at the first access.
bool SharedObject::make(Initializer initialize) {
  if (ftruncate(file_.get(), 0) != 0 || posix_fallocate(file_.get(), 0, kSize) != 0 || !map()) {
    return false;
  }
  initialize(memory_);
  return ftruncate(file_.get(), kFullSize) == 0;
}

SharedObject::SharedObject(std::string path, Descriptor file)
    : path_(std::move(path)), file_(std::move(file)) {}

SharedObject::~SharedObject() {
  if (memory_) munmap(memory_, kSize);
  if (holdAlone(file_) && sizeInFolder(file_)) unlink(path_.c_str());
}

// The mapping keeps its open file, and with it the locks of that file, until the system has torn
// down the memory of a process that died, which may be well after its end. So it gets an open file
// of its own, and the locks go as soon as the holder has ended, as a named object of Windows does.
// Without /proc it shares the one that holds the locks.
bool SharedObject::map() {
  if (memory_) return true;
  const Descriptor own(
      ::open(("/proc/self/fd/" + std::to_string(file_.get())).c_str(), O_RDWR | O_CLOEXEC));
  const int mapped = own.isOpen() ? own.get() : file_.get();
  void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, mapped, 0);
  if (memory == MAP_FAILED) return false;
  memory_ = memory;
  return true;
}

}  // namespace platform::native
