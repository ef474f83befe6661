#pragma once

#include "framework/base/shared_ptr.h"
#include "primitives/mutex.h"

namespace KelvaneFramework {

// Its owner may enter it again. Only lock and unlock enter and leave it: they are the names that
// the standard's scoped locks call and that carry the analysis's marks, and one pair keeps every
// entry in sight of both.
using SCriticalSection = primitives::RecursiveMutex;

class [[nodiscard]] KF_SCOPED_CAPABILITY SLock : private SNoncopyable {
 public:
  explicit SLock(SCriticalSection* section) KF_ACQUIRE(section) : section_(section) {
    section_->lock();
  }
  ~SLock() KF_RELEASE() { section_->unlock(); }

 private:
  SCriticalSection* section_;
};

}  // namespace KelvaneFramework
