// A mutex that all processes of a user share by its name. It exists while any of them has it open.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"

namespace platform {

// It is owned by a thread, which may lock it again and unlocks it as often. Unlock it before it is
// destroyed: otherwise it stays locked until its owner ends.
class NamedMutex {
 public:
  // The formatter cannot yet read an attribute of an enum.
  // clang-format off
  enum class [[nodiscard]] Outcome {
    Owned,
    OwnerDied,  // owned as well, but the owner before ended without unlocking it
    NotOwned,   // the time ran out, or the wait failed
  };
  // clang-format on

  // Opens the mutex or makes it, unlocked. Null when neither is possible. The name may be any text.
  // Where another process is still making it, the first lock waits for that too, within its limit.
  static std::unique_ptr<NamedMutex> open(const std::string& name);

  virtual ~NamedMutex() = default;

  virtual Outcome lock(Duration limit) = 0;

  // Does nothing on a thread that does not own it.
  virtual void unlock() = 0;
};

}  // namespace platform
