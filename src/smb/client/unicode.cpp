#include "smb/client/unicode.h"

#include <algorithm>
#include <array>

#include "smb/client/normalization.h"
#include "smb/client/unicode_tables.h"

namespace smb {
namespace {

using namespace std::string_view_literals;

constexpr size_t kUnitSize = 2;
constexpr size_t kMaxOemLength = 256;

constexpr char32_t kFirstNonAscii = 0x80;
constexpr char32_t kSymbolForNul = 0x2400;
constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kFirstPaired = 0x10000;
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr unsigned kSurrogateBits = 10;

// The first character that needs a UTF-8 sequence of 1, 2, 3 and 4 bytes, and its lead byte's bits.
constexpr struct {
  char32_t first;
  uint8_t lead;
  uint8_t leadMask;
} kSequences[] = {{0, 0x00, 0x80}, {0x80, 0xC0, 0xE0}, {0x800, 0xE0, 0xF0}, {0x10000, 0xF0, 0xF8}};
constexpr uint8_t kContinuation = 0x80;
constexpr uint8_t kContinuationMask = 0xC0;
constexpr unsigned kContinuationBits = 6;

// The private-use range holds the control characters, and after them these. A name may have the
// last two anywhere but at its end.
constexpr char32_t kFirstPrivate = 0xF000;
constexpr char32_t kControls = 0x20;
constexpr auto kRefused = "\"*:<>?\\| ."sv;
constexpr auto kRefusedAnywhere = kRefused.substr(0, kRefused.size() - 2);

constexpr bool isSurrogate(char32_t unit, char32_t first) {
  return unit >> kSurrogateBits == first >> kSurrogateBits;
}
constexpr bool isNonCharacter(char32_t unit) { return unit == 0xFFFE || unit == 0xFFFF; }

char32_t toPrivateUse(char32_t character, bool isLast) {
  if (character >= kFirstNonAscii) return character;
  if (character < kControls) return kFirstPrivate + character;
  const size_t index =
      (isLast ? kRefused : kRefusedAnywhere).find(character == '/' ? ':' : char(character));
  return index == kRefused.npos ? character : char32_t(kFirstPrivate + kControls + index);
}

char32_t fromPrivateUse(char32_t character) {
  const char32_t index = character - kFirstPrivate;
  if (index < kControls) return index;
  return index - kControls < kRefused.size() ? char32_t(kRefused[index - kControls]) : character;
}

char16_t loadUnit(const uint8_t* unit, Conversion how) {
  return how.bigEndian ? primitives::loadBig<uint16_t>(unit)
                       : primitives::loadLittle<uint16_t>(unit);
}

// Takes a character, of one unit or two, from the front of a text that has one.
char32_t takeUcs2(ByteView& in, Conversion how) {
  const char32_t first = loadUnit(in.data(), how);
  in = in.subspan(kUnitSize);
  if (!isSurrogate(first, kFirstHighSurrogate) || in.size() < kUnitSize) return first;
  const char32_t second = loadUnit(in.data(), how);
  if (!isSurrogate(second, kFirstLowSurrogate)) return first;
  in = in.subspan(kUnitSize);
  return kFirstPaired + ((first - kFirstHighSurrogate) << kSurrogateBits) +
         (second - kFirstLowSurrogate);
}

// Takes a character from the front, or leaves the text as it is if that is not UTF-8.
std::optional<char32_t> takeUtf8(std::string_view& in) {
  const auto lead = uint8_t(in.front());
  const auto form = std::ranges::find_if(kSequences, [&](const auto& sequence) {
    return (lead & sequence.leadMask) == sequence.lead;
  });
  const size_t size = size_t(form - kSequences) + 1;
  if (form == std::end(kSequences) || size > in.size()) return {};

  char32_t character = lead & ~form->leadMask;
  for (const uint8_t byte : bytesOf(in.substr(1, size - 1))) {
    if ((byte & kContinuationMask) != kContinuation) return {};
    character = character << kContinuationBits | (byte & ~kContinuationMask);
  }
  if (character < form->first || character > kLastCharacter || isNonCharacter(character) ||
      isSurrogate(character, kFirstHighSurrogate) || isSurrogate(character, kFirstLowSurrogate)) {
    return {};
  }
  in.remove_prefix(size);
  return character;
}

// The put functions of both writers answer false when there is no room.
class Utf8Writer {
 public:
  Utf8Writer(std::span<char> out, Conversion how) : out_(out), how_(how) {}

  bool put(char32_t character) {
    if (character == 0) return encode(kSymbolForNul);
    if (how_.privateUse) character = fromPrivateUse(character);
    if (!how_.decompose || character >= kFirstPaired) return encode(character);
    return std::ranges::all_of(Decomposed(char16_t(character)),
                               [this](char16_t unit) { return encode(unit); });
  }

  size_t written() const { return written_; }

 private:
  bool encode(char32_t character) {
    size_t size = std::size(kSequences);
    while (character < kSequences[size - 1].first) --size;
    if (size > out_.size() - written_) return false;
    for (size_t i = size - 1; i > 0; --i, character >>= kContinuationBits) {
      out_[written_ + i] = char(kContinuation | character % (1 << kContinuationBits));
    }
    out_[written_] = char(kSequences[size - 1].lead | character);
    written_ += size;
    return true;
  }

  const std::span<char> out_;
  const Conversion how_;
  size_t written_ = 0;
};

class Ucs2Writer {
 public:
  Ucs2Writer(std::span<uint8_t> out, Conversion how) : out_(out), how_(how) {}

  bool put(char32_t character) {
    if (character == kSymbolForNul) return add(0);
    if (character < kFirstPaired) return putUnit(char16_t(character));
    const char32_t bits = character - kFirstPaired;
    return add(char16_t(kFirstHighSurrogate + (bits >> kSurrogateBits))) &&
           add(char16_t(kFirstLowSurrogate + bits % (1 << kSurrogateBits)));
  }

  bool putEscaped(uint8_t byte) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    return add('%') && add(kDigits[byte / 16]) && add(kDigits[byte % 16]);
  }

  size_t written() const { return count_ * kUnitSize; }

 private:
  bool putUnit(char16_t unit) {
    if (how_.decompose) {
      return std::ranges::all_of(Decomposed(unit), [this](char16_t part) { return add(part); });
    }
    const auto joined =
        how_.precompose && count_ > 0 ? composed(at(count_ - 1), unit) : std::nullopt;
    if (!joined) return add(unit);
    store(count_ - 1, *joined);
    return true;
  }

  // A mark goes before those of a higher class, which keeps each run in canonical order.
  bool add(char16_t unit) {
    if (written() + kUnitSize > out_.size()) return false;
    const uint8_t ownClass = combiningClass(unit);
    size_t index = count_++;
    for (; ownClass != 0 && index > 0 && combiningClass(at(index - 1)) > ownClass; --index) {
      store(index, at(index - 1));
    }
    store(index, unit);
    return true;
  }

  char16_t at(size_t index) const { return loadUnit(&out_[index * kUnitSize], how_); }

  void store(size_t index, char16_t unit) {
    using primitives::storeBig, primitives::storeLittle;
    (how_.bigEndian ? storeBig<uint16_t> : storeLittle<uint16_t>)(&out_[index * kUnitSize], unit);
  }

  const std::span<uint8_t> out_;
  const Conversion how_;
  size_t count_ = 0;
};

uint8_t toCodePage(char16_t unit) {
  if (unit < kFirstNonAscii) return uint8_t(unit);
  const auto found = std::ranges::find(kCodePage437, unit);
  return found == std::end(kCodePage437) ? '_' : uint8_t(kFirstNonAscii + (found - kCodePage437));
}

}  // namespace

Error smb_ucs2_to_utf8(ByteView in, std::span<char> out, size_t& written, Conversion how) {
  const bool terminate = !how.unterminated && !out.empty();
  Utf8Writer writer(out.first(out.size() - terminate), how);
  Error error = Error::None;
  while (in.size() >= kUnitSize && !failed(error)) {
    const char32_t character = takeUcs2(in, how);
    if (isNonCharacter(character)) {
      error = Error::InvalidArgument;
    } else if (!writer.put(character)) {
      error = Error::NameTooLong;
    }
  }
  written = writer.written();
  if (terminate) out[written] = '\0';
  return error;
}

Error smb_utf8_to_ucs2(std::string_view in, std::span<uint8_t> out, size_t& written,
                       Conversion how) {
  in = textIn(in);
  Ucs2Writer writer(out, how);
  Error error = Error::None;
  while (!in.empty() && !failed(error)) {
    bool fits = true;
    if (const auto character = takeUtf8(in)) {
      fits = writer.put(how.privateUse ? toPrivateUse(*character, in.empty()) : *character);
    } else if (how.escapeIllegal) {
      fits = writer.putEscaped(uint8_t(in.front()));
      in.remove_prefix(1);
    } else {
      error = Error::InvalidArgument;
    }
    if (!fits) error = Error::NameTooLong;
  }
  written = writer.written();
  return error;
}

template <typename Buffer>
std::optional<Buffer> smb_utf8_to_ucs2_string(std::string_view in, Conversion how) {
  constexpr size_t kMostUnitsPerByte = 3;
  Buffer out((kMostUnitsPerByte * in.size() + 1) * kUnitSize);
  size_t written = 0;
  if (failed(smb_utf8_to_ucs2(in, out, written, how))) return {};
  out.resize(how.unterminated ? written : written + kUnitSize);
  return out;
}

template std::optional<Bytes> smb_utf8_to_ucs2_string(std::string_view in, Conversion how);
template std::optional<SecretBytes> smb_utf8_to_ucs2_string(std::string_view in, Conversion how);

std::string smb_ucs2_to_utf8_string(ByteView in, Conversion how) {
  constexpr size_t kMostBytesPerUnit = 9;
  std::string out(in.size() / kUnitSize * kMostBytesPerUnit + 1, '\0');
  size_t written = 0;
  out.resize(failed(smb_ucs2_to_utf8(in, out, written, how)) ? 0 : written);
  return out;
}

size_t smb_ucs2_length(ByteView text) {
  size_t length = 0;
  while (length + kUnitSize <= text.size() && loadUnit(&text[length], {}) != 0) length += kUnitSize;
  return length;
}

Error smb_convert_to_wire(std::string_view in, std::span<uint8_t> out, size_t& written,
                          Conversion how, Charset charset) {
  how.precompose = true;
  if (charset == Charset::Unicode) return smb_utf8_to_ucs2(in, out, written, how);

  std::array<uint8_t, kMaxOemLength * kUnitSize> units;
  size_t size = 0;
  const Error error = smb_utf8_to_ucs2(in, units, size, how);
  written = std::min(size / kUnitSize, out.size());
  for (size_t i = 0; i < written; ++i) out[i] = toCodePage(loadUnit(&units[i * kUnitSize], how));
  return error;
}

Error smb_convert_from_wire(ByteView in, std::span<char> out, size_t& written, Conversion how,
                            Charset charset) {
  how.decompose = how.unterminated = true;
  if (charset == Charset::Unicode) return smb_ucs2_to_utf8(in, out, written, how);

  std::array<uint8_t, kMaxOemLength * kUnitSize> units;
  const size_t count = std::min(in.size(), kMaxOemLength);
  for (size_t i = 0; i < count; ++i) {
    const char16_t unit = in[i] < kFirstNonAscii ? in[i] : kCodePage437[in[i] - kFirstNonAscii];
    primitives::storeLittle<uint16_t>(&units[i * kUnitSize], unit);
  }
  how.bigEndian = false;
  return smb_ucs2_to_utf8(std::span(units).first(count * kUnitSize), out, written, how);
}

}  // namespace smb
