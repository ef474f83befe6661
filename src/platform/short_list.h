#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace platform {

// So many zeroed items, which need no memory from the heap as long as they are few. A wait for one
// socket must work when memory has run out, or a scanner could not be released then.
template <typename Item>
class ShortList {
 public:
  explicit ShortList(size_t count) : count_(count), many_(count > kFew ? count : 0) {}

  std::span<Item> items() { return {count_ > kFew ? many_.data() : few_.data(), count_}; }

 private:
  static constexpr size_t kFew = 4;

  const size_t count_;
  std::array<Item, kFew> few_ = {};
  std::vector<Item> many_;
};

}  // namespace platform
