#pragma once

#include <utility>

namespace primitives {

// A process-wide object that is never destroyed, because threads may still use it while the
// process exits. Meant for a static variable inside a function.
template <typename T>
class Immortal {
 public:
  template <typename... Args>
  explicit Immortal(Args&&... args) : value_(std::forward<Args>(args)...) {}
  ~Immortal() {}

  T& operator*() { return value_; }
  T* operator->() { return &value_; }

 private:
  union {
    T value_;
  };
};

}  // namespace primitives
