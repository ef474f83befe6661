#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "descriptor.h"
#include "platform/clock.h"

namespace platform::native {

// A little memory that the processes of one user share by its name, as a file in a folder of their
// own. Every holder keeps a read lock on the file, so that whoever gets the write lock is
// alone: what a killed process left behind is never taken for a living object. Its maker, and
// whoever removes it, holds the write lock for a moment; a process may be stopped in that moment,
// or die in it.
class SharedObject {
 public:
  static constexpr size_t kSize = 256;

  // Prepares new memory, which is filled with zeros, before any other process sees it.
  using Initializer = void (*)(void* memory);

  struct Opened {
    std::unique_ptr<SharedObject> object;
    // Set where there is no object because another process held it alone, making or removing it,
    // until the deadline.
    bool busy = false;
  };

  // Without an initializer the object must exist. Objects of two kinds may have the same name.
  static Opened open(std::string_view kind, std::string_view name, Initializer initialize,
                     const Deadline& deadline);

  SharedObject(std::string path, Descriptor file);
  ~SharedObject();

  // The bytes are reached through the file, or after a successful map() in memory.
  int file() const { return file_.get(); }
  [[nodiscard]] bool map();
  void* memory() const { return memory_; }

 private:
  // While it is held alone.
  bool make(Initializer initialize);

  const std::string path_;
  const Descriptor file_;
  void* memory_ = nullptr;
};

}  // namespace platform::native
