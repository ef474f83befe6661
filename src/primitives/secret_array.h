#pragma once

#include <array>
#include <cstddef>

#include "primitives/wipe.h"

namespace primitives {

// An array for a key, or for what is as good as one. It starts as zeros, and it is wiped when it
// goes, as is each copy of it.
template <typename T, size_t Size>
struct SecretArray : std::array<T, Size> {
  SecretArray() : std::array<T, Size>{} {}
  SecretArray(const std::array<T, Size>& values) : std::array<T, Size>(values) {}
  SecretArray(const SecretArray&) = default;
  SecretArray& operator=(const SecretArray&) = default;
  ~SecretArray() { wipe(this->data(), sizeof(T) * Size); }
};

}  // namespace primitives
