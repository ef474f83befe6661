#pragma once

#include "framework/base/shared_ptr.h"
#include "primitives/mutex.h"

namespace KelvaneFramework {

// Its owner may enter it again.
class KF_CAPABILITY("mutex") SCriticalSection : public primitives::RecursiveMutex {
 public:
  void enter() KF_ACQUIRE() { lock(); }
  void leave() KF_RELEASE() { unlock(); }
};

class [[nodiscard]] KF_SCOPED_CAPABILITY SLock : private SNoncopyable {
 public:
  explicit SLock(SCriticalSection* section) KF_ACQUIRE(section) : section_(section) {
    section_->enter();
  }
  ~SLock() KF_RELEASE() { section_->leave(); }

 private:
  SCriticalSection* section_;
};

}  // namespace KelvaneFramework
