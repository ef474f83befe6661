#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A block that may become as large as a scanned page. It grows in amortised time, and a large one
// never lies in memory twice while it does.
class GrowingMemory {
 public:
  GrowingMemory() = default;
  GrowingMemory(const GrowingMemory&) = delete;
  GrowingMemory& operator=(const GrowingMemory&) = delete;
  ~GrowingMemory();

  // Keeps the bytes, perhaps at another address; the new ones hold no particular value. False, with
  // nothing changed, when memory is short.
  [[nodiscard]] bool growTo(size_t size);

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  bool onHeap() const;
  bool moveOnHeap(size_t capacity);
  bool moveToPages(size_t size, size_t capacity);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace platform
