#pragma once

#include "framework/base/shared_ptr.h"
#include "primitives/mutex.h"

namespace KelvaneFramework {

// A lock that its owner may enter again.
class KF_CAPABILITY("mutex") SCriticalSection {
 public:
  void enter() KF_ACQUIRE() { mutex_.lock(); }
  void leave() KF_RELEASE() { mutex_.unlock(); }

 private:
  primitives::RecursiveMutex mutex_;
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
