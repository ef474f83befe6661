#pragma once

#include <cstdint>

namespace KelvaneFramework {

// Lets overlapping users share a service: the first starts it and the last stops it.
class UseCount {
 public:
  // A start that answers false or throws is not counted.
  bool acquire(auto start) {
    if (count_ == 0 && !start()) return false;
    ++count_;
    return true;
  }

  // Does nothing when nobody holds the service.
  void release(auto stop) {
    if (count_ == 1) stop();
    if (count_ > 0) --count_;
  }

 private:
  uint32_t count_ = 0;
};

}  // namespace KelvaneFramework
