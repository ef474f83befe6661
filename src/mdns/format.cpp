#include "mdns/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "mdns/wire/record_display.h"

namespace mdns {
namespace {

constexpr std::string_view kNull = "<<NULL>>";

struct Conversion {
  bool leftJustify = false;
  bool zeroPad = false;
  bool isShort = false;
  char positiveSign = 0;
  int hashes = 0;
  size_t width = 0;
  std::optional<size_t> precision;
  char letter = 0;
};

std::string_view cutAtCharacter(std::string_view text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && isUtf8Continuation(text[size])) --size;
  return text.substr(0, size);
}

std::string digitsOf(uint64_t value, char letter) {
  const int base = letter == 'o' ? 8 : letter == 'x' || letter == 'X' || letter == 'p' ? 16 : 10;
  std::array<char, 24> buffer;
  char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, base).ptr;
  std::string digits(buffer.data(), end);
  if (letter != 'x') {
    for (char& digit : digits) digit = char(std::toupper(digit));
  }
  return digits;
}

std::string numberText(const Conversion& how, uint64_t argument) {
  constexpr size_t kPointerDigits = 8;
  constexpr size_t kMostDigits = 299;

  uint64_t value = how.isShort ? uint16_t(argument) : uint32_t(argument);
  size_t precision = how.precision.value_or(1);
  std::string prefix;
  if (how.letter == 'd' || how.letter == 'i') {
    const int64_t number = how.isShort ? int16_t(argument) : int32_t(argument);
    value = uint64_t(std::abs(number));
    if (number < 0 || how.positiveSign) prefix += number < 0 ? '-' : how.positiveSign;
  } else if (how.letter == 'p') {
    value = argument;
    precision = kPointerDigits;
  } else if (how.hashes && (how.letter == 'x' || how.letter == 'X')) {
    prefix = {'0', how.letter};
  }
  if (how.zeroPad && !how.leftJustify && !how.precision && how.width > prefix.size()) {
    precision = std::max(precision, how.width - prefix.size());
  }
  precision = std::min(precision, kMostDigits);

  const std::string digits = digitsOf(value, how.letter);
  if (digits.size() < precision) {
    prefix.append(precision - digits.size(), '0');
  } else if (how.hashes && how.letter == 'o' && value != 0) {
    prefix += '0';
  }
  return prefix + digits;
}

std::string nameText(NameView name) {
  constexpr size_t kLongestText = 254;
  if (name.isRoot()) return ".";
  std::string text;
  for (; !name.isRoot(); name = name.rest()) {
    const size_t length = name.storage()[0];
    if (length > kMaxLabelLength) return text + formatText("<<INVALID LABEL LENGTH %u>>", {length});
    if (text.size() + length >= kLongestText) return text + "<<NAME TOO LONG>>";
    text += LabelToText(name.label(), '\\');
    text += '.';
  }
  return text;
}

std::string stringText(const Conversion& how, const FormatArgument& argument) {
  if (argument.isType) return DNSRecordTypeName(DnsType(argument.number));
  if (argument.record) return RecordDisplayString(*argument.record);
  const Bytes bytes = argument.bytes;
  if (!bytes.data()) return std::string(kNull);
  switch (how.hashes) {
    case 0:
      return std::string(textOf(bytes));
    case 1:
      return std::string(textOf(clip(bytes, 1, byteAt(bytes, 0))));
    case 2:
      return nameText(NameView(bytes));
    default:
      return {};
  }
}

std::string rawAddressText(Bytes bytes, size_t size) {
  std::string text;
  const auto join = [&](std::string_view separator, const std::string& part) {
    if (!text.empty()) text += separator;
    text += part;
  };
  if (size == sizeof(IPv4Address)) {
    for (size_t i = 0; i < size; ++i) join(".", formatText("%d", {byteAt(bytes, i)}));
  } else if (size == sizeof(HardwareAddress)) {
    for (size_t i = 0; i < size; ++i) join(":", formatText("%02X", {byteAt(bytes, i)}));
  } else if (size == sizeof(IPv6Address)) {
    for (size_t i = 0; i < size; i += 2) {
      join(":", formatText("%02X%02X", {byteAt(bytes, i), byteAt(bytes, i + 1)}));
    }
  } else {
    text = "<< ERROR: Must specify address size (i.e. %.4a=IPv4, %.6a=Ethernet, %.16a=IPv6) >>";
  }
  return text;
}

std::string addressText(const Conversion& how, const FormatArgument& argument) {
  if (how.hashes ? !argument.address : !argument.bytes.data()) return std::string(kNull);
  if (!how.hashes) return rawAddressText(argument.bytes, how.precision.value_or(0));
  const Bytes bytes = argument.address->significantBytes();
  return bytes.empty() ? "\u00ABZERO ADDRESS\u00BB" : rawAddressText(bytes, bytes.size());
}

class Formatter {
 public:
  Formatter(std::string_view format, FormatArguments arguments)
      : format_(format), arguments_(arguments.begin(), arguments.size()) {}

  std::string run() {
    while (!format_.empty()) {
      if (accept('%')) {
        convert(readConversion());
      } else {
        text_ += take();
      }
    }
    return std::move(text_);
  }

 private:
  char take() {
    if (format_.empty()) return 0;
    const char letter = format_.front();
    format_.remove_prefix(1);
    return letter;
  }

  bool accept(char letter) { return format_.starts_with(letter) && take(); }

  FormatArgument nextArgument() {
    return used_ < arguments_.size() ? arguments_[used_++] : FormatArgument();
  }

  int64_t readNumber() {
    if (accept('*')) return int32_t(nextArgument().number);
    int64_t number = 0;
    while (!format_.empty() && isDigit(format_.front())) number = number * 10 + take() - '0';
    return number;
  }

  bool readFlag(Conversion& how) {
    if (accept('-')) {
      how.leftJustify = true;
    } else if (accept('+')) {
      how.positiveSign = '+';
    } else if (accept(' ')) {
      if (!how.positiveSign) how.positiveSign = ' ';
    } else if (accept('0')) {
      how.zeroPad = true;
    } else if (accept('#')) {
      ++how.hashes;
    } else {
      return false;
    }
    return true;
  }

  Conversion readConversion() {
    Conversion how;
    while (readFlag(how)) continue;
    const int64_t width = readNumber();
    how.leftJustify |= width < 0;
    how.width = size_t(std::abs(width));
    if (accept('.')) {
      if (const int64_t precision = readNumber(); precision >= 0) how.precision = precision;
    }
    how.isShort = accept('h');
    while (accept('l') || accept('L')) continue;
    how.letter = take();
    return how;
  }

  std::string fieldText(const Conversion& how) {
    constexpr std::string_view kNumberLetters = "diuoxXp";
    if (kNumberLetters.find(how.letter) != kNumberLetters.npos) {
      return numberText(how, nextArgument().number);
    }
    switch (how.letter) {
      case '%':
        return "%";
      case 'c':
        return std::string(1, char(nextArgument().number));
      case 'a':
        return addressText(how, nextArgument());
      case 's':
        return std::string(
            cutAtCharacter(stringText(how, nextArgument()), how.precision.value_or(SIZE_MAX)));
      default:
        return formatText("<<UNKNOWN FORMAT CONVERSION CODE %%%c>>", {how.letter});
    }
  }

  void convert(const Conversion& how) {
    if (how.letter == 0) return;
    if (how.letter == 'n') {
      const FormatArgument target = nextArgument();
      if (target.count) *target.count = int32_t(text_.size());
      if (target.shortCount) *target.shortCount = int16_t(text_.size());
      return;
    }
    const std::string field = fieldText(how);
    const size_t padding = how.width > field.size() ? how.width - field.size() : 0;
    text_.append(how.leftJustify ? 0 : padding, ' ');
    text_ += field;
    text_.append(how.leftJustify ? padding : 0, ' ');
  }

  std::string_view format_;
  std::span<const FormatArgument> arguments_;
  size_t used_ = 0;
  std::string text_;
};

}  // namespace

std::string formatText(std::string_view format, FormatArguments arguments) {
  return Formatter(format, arguments).run();
}

size_t mDNS_FormatArgs(std::span<char> buffer, std::string_view format, FormatArguments arguments) {
  if (buffer.empty()) return 0;
  const std::string whole = formatText(format, arguments);
  const std::string_view text = cutAtCharacter(whole, buffer.size() - 1);
  *std::copy(text.begin(), text.end(), buffer.begin()) = 0;
  return text.size();
}

}  // namespace mdns
