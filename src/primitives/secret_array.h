#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>

#include "primitives/wipe.h"

namespace primitives {

// An array for a key, or for what is as good as one. It starts as zeros, and it is wiped whole when
// it goes, as is each copy of it. It never turns into a plain array, which nobody would wipe: a
// producer of a secret writes into the caller's, through a span or a SecretArray of its own.
template <typename T, size_t Size>
class SecretArray {
 public:
  SecretArray() = default;
  explicit SecretArray(const std::array<T, Size>& values) : values_(values) {}
  SecretArray(const SecretArray&) = default;
  SecretArray& operator=(const SecretArray&) = default;
  ~SecretArray() { wipe(values_.data(), sizeof values_); }

  static constexpr size_t size() { return Size; }
  T* data() { return values_.data(); }
  const T* data() const { return values_.data(); }
  T* begin() { return values_.data(); }
  T* end() { return values_.data() + Size; }
  const T* begin() const { return values_.data(); }
  const T* end() const { return values_.data() + Size; }
  auto rbegin() const { return std::reverse_iterator(end()); }
  auto rend() const { return std::reverse_iterator(begin()); }
  T& operator[](size_t i) { return values_[i]; }
  const T& operator[](size_t i) const { return values_[i]; }

  void fill(const T& value) { values_.fill(value); }

  operator std::span<T, Size>() { return values_; }
  operator std::span<const T, Size>() const { return values_; }

  bool operator==(const SecretArray&) const = default;

 private:
  std::array<T, Size> values_{};
};

}  // namespace primitives
