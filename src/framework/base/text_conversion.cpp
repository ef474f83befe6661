#include "framework/base/text_conversion.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace KelvaneFramework {
namespace {

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kFirstPaired = 0x10000;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = (1 << kSurrogateBits) - 1;

constexpr size_t kUnconvertible = size_t(-1);
constexpr uint32_t kMostBytesPerUnit = 3;

bool isHigh(char32_t unit) { return (unit & ~kSurrogateMask) == kHighSurrogates; }
bool isLow(char32_t unit) { return (unit & ~kSurrogateMask) == kLowSurrogates; }

// One character; an unpaired surrogate comes out as it is.
char32_t takeCharacter(const char16_t*& position, const char16_t* end) {
  const char32_t unit = *position++;
  if (!isHigh(unit) || position == end || !isLow(*position)) return unit;
  return kFirstPaired + ((unit & kSurrogateMask) << kSurrogateBits) +
         (*position++ & kSurrogateMask);
}

// The C runtime's wide characters are UTF-16 units on Windows and whole characters elsewhere.
std::wstring toRuntimeWide(const char16_t* text, const char16_t* end) {
  std::wstring wide;
  while (text != end) wide += wchar_t(sizeof(wchar_t) == 2 ? *text++ : takeCharacter(text, end));
  return wide;
}

std::u16string fromRuntimeWide(const std::wstring& wide) {
  std::u16string text;
  for (const char32_t character : wide) {
    if (character < kFirstPaired) {
      text += char16_t(character);
    } else {
      text += char16_t(kHighSurrogates + ((character - kFirstPaired) >> kSurrogateBits));
      text += char16_t(kLowSurrogates + (character & kSurrogateMask));
    }
  }
  return text;
}

// Unlike assign, this leaves a larger buffer as large as it is.
template <typename C>
void store(TKFBasicString<C>& target, const std::basic_string<C>& text) {
  target.reserve(uint32_t(text.size() + 1), 0);
  std::copy_n(text.c_str(), text.size() + 1, target.data());
}

int utf8Length(char32_t character) {
  return character < 0x80 ? 1 : character < 0x800 ? 2 : character < kFirstPaired ? 3 : 4;
}

void encodeUtf8(char32_t character, int length, char* target) {
  constexpr uint8_t kFirstByteMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  for (int i = length - 1; i > 0; --i, character >>= 6) target[i] = char(0x80 | (character & 0x3F));
  target[0] = char(kFirstByteMarks[length - 1] | character);
}

}  // namespace

bool WideToAnsi(TKFString& target, const char16_t* text) {
  return text && WideToAnsi(target, text, TKFCharTraits<char16_t>::length(text));
}

bool WideToAnsi(TKFString& target, const char16_t* text, uint32_t count) {
  if (!text) return false;
  const std::wstring wide = toRuntimeWide(text, std::find(text, text + count, 0));
  const size_t length = std::wcstombs(nullptr, wide.c_str(), 0);
  if (length == kUnconvertible || length == 0) return false;
  std::string narrow(length, 0);
  if (std::wcstombs(narrow.data(), wide.c_str(), length) == kUnconvertible) return false;
  store(target, narrow);
  return true;
}

bool AnsiToWide(TKFWideString& target, const char* text) {
  return text && AnsiToWide(target, text, TKFCharTraits<char>::length(text));
}

bool AnsiToWide(TKFWideString& target, const char* text, uint32_t count) {
  if (!text) return false;
  const std::string narrow(text, std::find(text, text + count, 0));
  const size_t length = std::mbstowcs(nullptr, narrow.c_str(), 0);
  if (length == kUnconvertible || length == 0) return false;
  std::wstring wide(length, 0);
  if (std::mbstowcs(wide.data(), narrow.c_str(), length) == kUnconvertible) return false;
  store(target, fromRuntimeWide(wide));
  return true;
}

bool WideToUtf8String(TKFString& target, const char16_t* text) {
  return WideToUtf8String(target, text, text ? TKFCharTraits<char16_t>::length(text) : 0);
}

bool WideToUtf8String(TKFString& target, const char16_t* text, uint32_t count) {
  target.clear();
  if (!text) return false;
  const uint32_t room = kMostBytesPerUnit * count + 1;
  target.resizeKeep(room + 1, 0);
  char* position = target.data();
  if (ConvertUTF16ToUTF8(text, text + count, position, position + room, UtfMode::Strict) ==
      UtfResult::Ok) {
    return true;
  }
  target.clear();
  return false;
}

UtfResult ConvertUTF16ToUTF8(const char16_t*& source, const char16_t* sourceEnd, char*& target,
                             const char* targetEnd, UtfMode mode) {
  while (source < sourceEnd) {
    const char16_t* next = source;
    const char32_t character = takeCharacter(next, sourceEnd);
    if (isHigh(character) && next == sourceEnd) return UtfResult::SourceExhausted;
    if ((isHigh(character) || isLow(character)) && mode == UtfMode::Strict) {
      return UtfResult::SourceIllegal;
    }
    const int length = utf8Length(character);
    if (length > targetEnd - target) return UtfResult::TargetExhausted;
    encodeUtf8(character, length, target);
    source = next;
    target += length;
  }
  return UtfResult::Ok;
}

}  // namespace KelvaneFramework
