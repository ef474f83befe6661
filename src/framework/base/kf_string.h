// The framework's text type.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "primitives/wiping_allocator.h"

namespace KelvaneFramework {

enum class CaseMode { Sensitive = 0, Insensitive = 1 };

template <typename C>
struct TKFCharTraits {
  static uint32_t length(const C* text) { return uint32_t(std::char_traits<C>::length(text)); }

  // Each gives -1, 0 or +1, comparing characters as unsigned bytes.
  static int compare(const C* a, const C* b, CaseMode mode) requires std::is_same_v<C, char> {
    return compare(a, b, std::numeric_limits<uint32_t>::max(), mode);
  }
  static int compare(const C* a, const C* b, uint32_t count,
                     CaseMode mode) requires std::is_same_v<C, char> {
    const auto key = [mode](uint8_t c) {
      return mode == CaseMode::Insensitive ? std::tolower(c) : c;
    };
    for (uint32_t i = 0; i < count; ++i) {
      if (key(a[i]) != key(b[i])) return key(a[i]) < key(b[i]) ? -1 : 1;
      if (a[i] == 0) break;
    }
    return 0;
  }
};

// Characters come from the global operator new and go back to operator delete.
template <typename C>
using TKFCharAllocator = std::allocator<C>;

// A zero-terminated text in a buffer that may be larger. An empty string owns no memory. A source
// text may lie within the string itself. When memory runs out, an operation throws std::bad_alloc
// and leaves the string as it was.
template <typename C, typename Traits = TKFCharTraits<C>, typename Allocator = TKFCharAllocator<C>>
class TKFBasicString {
 public:
  static constexpr int32_t kNotFound = -1;

  TKFBasicString() = default;
  TKFBasicString(const C* text) { assign(text); }
  explicit TKFBasicString(std::basic_string_view<C> text) {
    assign(text.data(), uint32_t(text.size()));
  }
  TKFBasicString(const TKFBasicString& other) { assign(other.c_str()); }
  TKFBasicString(TKFBasicString&& other) noexcept { *this = std::move(other); }
  ~TKFBasicString() { clear(); }

  TKFBasicString& operator=(const TKFBasicString& other) {
    assign(other.c_str());
    return *this;
  }
  TKFBasicString& operator=(TKFBasicString&& other) noexcept {
    const uint32_t size = std::exchange(other.size_, 0);
    C* const buffer = std::exchange(other.data_, &other.terminator_);
    adopt(size ? buffer : &terminator_, size);
    return *this;
  }

  const C* c_str() const { return data_; }
  std::basic_string_view<C> view() const { return data_; }
  bool empty() const { return *data_ == 0; }
  uint32_t length() const { return Traits::length(data_); }

  // The buffer, with room for bufferSize() characters. Whoever writes there leaves a terminator.
  C* data() { return data_; }
  uint32_t bufferSize() const { return size_; }

  void clear() { adopt(&terminator_, 0); }

  // Null counts as an empty text.
  bool assign(const C* text) { return assign(text, text ? Traits::length(text) : 0); }

  // The source needs no terminator.
  bool assign(const C* text, uint32_t count) {
    if (!text || count == 0 || *text == 0) {
      clear();
      return true;
    }
    C* const buffer = count + 1 == size_ ? data_ : Allocator().allocate(count + 1);
    std::char_traits<C>::move(buffer, text, count);
    buffer[count] = 0;
    if (buffer != data_) adopt(buffer, count + 1);
    return true;
  }

  // A buffer of another size loses the text. False when the string is left without a buffer.
  bool resize(uint32_t size) {
    if (size != size_) {
      TKFBasicString fresh;
      fresh.reserve(size, 0);
      *this = std::move(fresh);
    }
    return size_ != 0;
  }

  // Like resizeKeep, but never shrinks.
  bool reserve(uint32_t size, C fill) { return size <= size_ || resizeKeep(size, fill); }

  // Keeps what fits. The size counts the terminator, so length() as size drops the last character.
  bool resizeKeep(uint32_t size, C fill) {
    if (size == 0) {
      clear();
    } else if (size != size_) {
      adopt(copyOfBuffer(size, fill), size);
    }
    return true;
  }

  TKFBasicString& append(const C* text) {
    if (!text || *text == 0) return *this;
    const uint32_t before = length();
    const uint32_t added = Traits::length(text) + 1;
    C* const buffer = before + added <= size_ ? data_ : copyOfBuffer(before + added, 0);
    std::char_traits<C>::move(buffer + before, text, added);
    if (buffer != data_) adopt(buffer, before + added);
    return *this;
  }

  TKFBasicString substr(uint32_t pos, uint32_t count) const {
    return pos < length() ? TKFBasicString(view().substr(pos, count)) : TKFBasicString();
  }

  int32_t findFirstOf(const C* set, uint32_t pos) const {
    const size_t index = view().find_first_of(set, pos);
    return index == view().npos ? kNotFound : int32_t(index);
  }

  // Compares the text from `pos` on. The terminator of a non-empty string is a part like any
  // other, and so greater than an empty text; only what lies beyond it is empty.
  int compare(uint32_t pos, const C* text, CaseMode mode) const {
    return compare(pos, text, std::numeric_limits<uint32_t>::max(), mode);
  }
  int compare(uint32_t pos, const C* text, uint32_t count, CaseMode mode) const {
    if (count == 0) return 0;
    const bool hasPart = !empty() && pos <= length();
    if (!text || *text == 0) return hasPart ? 1 : 0;
    return hasPart ? Traits::compare(data_ + pos, text, count, mode) : -1;
  }

 private:
  C* copyOfBuffer(uint32_t size, C fill) const {
    C* const buffer = Allocator().allocate(size);
    std::fill(std::copy_n(data_, std::min(size, size_), buffer), buffer + size, fill);
    if (size < size_ || size_ == 0) buffer[size - 1] = 0;
    return buffer;
  }

  void adopt(C* buffer, uint32_t size) noexcept {
    if (size_ != 0) Allocator().deallocate(data_, size_);
    data_ = buffer;
    size_ = size;
  }

  C* data_ = &terminator_;
  uint32_t size_ = 0;
  C terminator_ = 0;
};

using TKFString = TKFBasicString<char>;
using TKFWideString = TKFBasicString<char16_t>;
// A password or the like: every buffer that it gives back is wiped, so that no copy outlives the
// string, wherever it was copied or resized.
using TKFSecretString =
    TKFBasicString<char, TKFCharTraits<char>, primitives::WipingAllocator<char>>;

// The order of maps whose keys are names.
struct StrLess {
  bool operator()(const char* a, const char* b) const {
    return TKFCharTraits<char>::compare(a, b, CaseMode::Sensitive) < 0;
  }
};

}  // namespace KelvaneFramework
