#pragma once

#include <cstddef>

namespace test {

// While it lives, `new[]` fails above a size. That is how image blocks get their bytes.
class ArrayLimit {
 public:
  explicit ArrayLimit(size_t largestGranted);
  ~ArrayLimit();

  size_t largestRefused() const;
};

}  // namespace test
