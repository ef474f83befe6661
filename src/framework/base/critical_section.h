#pragma once

#include <mutex>

#include "framework/base/shared_ptr.h"

namespace KelvaneFramework {

// A lock that its owner may enter again.
class SCriticalSection {
 public:
  void enter() { mutex_.lock(); }
  void leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class [[nodiscard]] SLock : private SNoncopyable {
 public:
  explicit SLock(SCriticalSection* section) : section_(section) { section_->enter(); }
  ~SLock() { section_->leave(); }

 private:
  SCriticalSection* section_;
};

}  // namespace KelvaneFramework
