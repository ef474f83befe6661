#include "smb/ndr/utf8.h"

namespace ndr {
namespace {

// A kind of byte: the high bits that mark it, and the low bits that carry a part of the character.
struct ByteKind {
  uint8_t mark;
  uint8_t payload;

  constexpr bool matches(char byte) const { return (uint8_t(byte) & ~payload) == mark; }
};

// By the number of bytes that follow.
constexpr ByteKind kLeads[kMaxUtf8Sequence] = {{0x00, 0x7F}, {0xC0, 0x1F}, {0xE0, 0x0F}};
constexpr ByteKind kContinuation{0x80, 0x3F};
constexpr int kContinuationBits = 6;

}  // namespace

int utf8_to_wchar(char16_t* unit, const char* text, size_t /*limit*/) {
  int following = 0;
  while (!kLeads[following].matches(text[0])) {
    if (++following == kMaxUtf8Sequence) return -1;
  }
  unsigned value = text[0] & kLeads[following].payload;
  for (int i = 1; i <= following; ++i) {
    if (!kContinuation.matches(text[i])) return -1;
    value = value << kContinuationBits | (text[i] & kContinuation.payload);
  }
  if (unit) *unit = char16_t(value);
  return text[0] == '\0' ? 0 : following + 1;
}

int wchar_to_utf8(char* place, char16_t unit) {
  int following = 0;
  while (unit >> following * kContinuationBits > kLeads[following].payload) ++following;

  unsigned rest = unit;
  for (int i = following; i > 0; --i, rest >>= kContinuationBits) {
    place[i] = char(kContinuation.mark | (rest & kContinuation.payload));
  }
  place[0] = char(kLeads[following].mark | rest);
  return following + 1;
}

uint32_t utf8_wchar_size(const char* text) {
  uint32_t size = 0;
  for (; *text != '\0'; size += sizeof(char16_t)) {
    const int taken = utf8_to_wchar(nullptr, text, kMaxUtf8Sequence);
    if (taken < 0) return kNotUtf8;
    text += taken;
  }
  return size;
}

}  // namespace ndr
