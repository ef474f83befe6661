#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace mdns {

using Bytes = std::span<const uint8_t>;

// Zero beyond the end.
constexpr uint8_t byteAt(Bytes bytes, size_t index) {
  return index < bytes.size() ? bytes[index] : 0;
}

// Like subspan, but gives what there is where that would pass the end.
template <typename Byte>
constexpr std::span<Byte> clip(std::span<Byte> bytes, size_t offset, size_t count = SIZE_MAX) {
  bytes = bytes.subspan(offset < bytes.size() ? offset : bytes.size());
  return bytes.first(count < bytes.size() ? count : bytes.size());
}

// Bytes inside a record, which move to the heap when more than `InlineSize` are needed.
template <size_t InlineSize>
class Storage {
 public:
  std::span<uint8_t> bytes() { return heap_ ? std::span(heap_.get(), heapSize_) : inline_; }

  // False when memory is short. Bytes that had to move are zero afterwards.
  bool reserve(size_t size) {
    if (size <= bytes().size()) return true;
    heap_.reset(new (std::nothrow) uint8_t[size]());
    heapSize_ = size;
    return heap_ != nullptr;
  }

 private:
  std::array<uint8_t, InlineSize> inline_{};
  std::unique_ptr<uint8_t[]> heap_;
  size_t heapSize_ = 0;
};

}  // namespace mdns
