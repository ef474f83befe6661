// Between local UTF-8 text and the UCS-2 units of a wide string. Each half of a surrogate pair is a
// character of its own, and overlong sequences are accepted: only our own text is ever decoded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ndr {

constexpr int kMaxUtf8Sequence = 3;
constexpr uint32_t kNotUtf8 = 0xFFFFFFFF;

// Decodes the first character into `unit`, which may be null. The bytes that it took, 0 at the
// terminator, or -1 for a bad sequence. The terminator, not `limit`, keeps it inside the text.
[[nodiscard]] int utf8_to_wchar(char16_t* unit, const char* text, size_t limit);

// The number of bytes written, at most kMaxUtf8Sequence.
int wchar_to_utf8(char* place, char16_t unit);

// The size of the text as UCS-2 without a terminator, or kNotUtf8.
[[nodiscard]] uint32_t utf8_wchar_size(const char* text);

}  // namespace ndr
