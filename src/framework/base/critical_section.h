#pragma once

#include "framework/base/shared_ptr.h"
#include "primitives/mutex.h"

namespace KelvaneFramework {

// A lock that its owner may enter again.
class CAPABILITY("mutex") SCriticalSection {
 public:
  void enter() ACQUIRE() { mutex_.lock(); }
  void leave() RELEASE() { mutex_.unlock(); }

 private:
  primitives::RecursiveMutex mutex_;
};

class [[nodiscard]] SCOPED_CAPABILITY SLock : private SNoncopyable {
 public:
  explicit SLock(SCriticalSection* section) ACQUIRE(section) : section_(section) {
    section_->enter();
  }
  ~SLock() RELEASE() { section_->leave(); }

 private:
  SCriticalSection* section_;
};

}  // namespace KelvaneFramework
