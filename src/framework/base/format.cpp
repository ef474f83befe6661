#include "framework/base/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "framework/base/text_conversion.h"

namespace KelvaneFramework {
namespace {

constexpr uint32_t kLargestSigned = std::numeric_limits<int32_t>::max();
constexpr uint32_t kDefaultPrecision = 6;

// Takes characters while it has room.
class Sink {
 public:
  Sink(char* buffer, uint32_t room) : buffer_(buffer), room_(room) {}

  void put(std::string_view text) { written_ += text.copy(buffer_ + written_, room_ - written_); }
  void put(char character, uint32_t count = 1) {
    count = std::min(count, room_ - written_);
    std::fill_n(buffer_ + written_, count, character);
    written_ += count;
  }

  uint32_t finish() {
    buffer_[written_] = 0;
    return written_;
  }

 private:
  char* buffer_;
  uint32_t room_;
  uint32_t written_ = 0;
};

// What stands between a "%" and its conversion character.
struct Field {
  bool leftJustified = false;
  bool plusSign = false;
  bool alternate = false;
  bool zeroPadded = false;
  bool frameworkText = false;
  bool isLong = false;
  bool hasPrecision = false;
  uint32_t width = 0;
  uint32_t precision = 0;
};

bool skip(const char*& format, char expected) {
  if (*format != expected) return false;
  ++format;
  return true;
}

Field parseField(const char*& format) {
  Field field;
  field.leftJustified = skip(format, '-');
  field.plusSign = skip(format, '+');
  field.alternate = skip(format, '#');
  while (skip(format, '0')) field.zeroPadded = true;

  for (bool afterPoint = false; *format == '.' || std::isdigit(uint8_t(*format)); ++format) {
    if (*format == '.') {
      afterPoint = true;
      field.precision = 0;
    } else {
      uint32_t& number = afterPoint ? field.precision : field.width;
      number = number * 10 + (*format - '0');
      field.hasPrecision |= afterPoint;
    }
  }
  field.frameworkText = skip(format, 't');
  field.isLong = skip(format, 'l');
  return field;
}

// Zeros too go in front of the prefix, or behind the text.
void putPadded(Sink& sink, const Field& field, std::string_view prefix, std::string_view text) {
  const size_t length = prefix.size() + text.size();
  const uint32_t padding = field.width > length ? uint32_t(field.width - length) : 0;
  const char pad = field.zeroPadded ? '0' : ' ';
  if (!field.leftJustified) sink.put(pad, padding);
  sink.put(prefix);
  sink.put(text);
  if (field.leftJustified) sink.put(pad, padding);
}

void putWide(Sink& sink, const Field& field, const char16_t* text) {
  TKFString converted;
  WideToUtf8String(converted, text);
  putPadded(sink, field, "", converted.view());
}

void putText(Sink& sink, const Field& field, const FormatArgument& argument) {
  if (field.isLong) return putWide(sink, field, argument.wideText);
  const char* const forNull = field.frameworkText ? "" : "(null)";
  putPadded(sink, field, "", argument.text ? argument.text : forNull);
}

void putCharacter(Sink& sink, const Field& field, uint64_t value) {
  const char16_t wide[] = {char16_t(value), 0};
  const char narrow[] = {char(value), 0};
  field.isLong ? putWide(sink, field, wide) : putPadded(sink, field, "", narrow);
}

void putNumber(Sink& sink, const Field& field, std::string_view prefix, uint64_t value, int base,
               bool capitals = false) {
  char digits[std::numeric_limits<uint64_t>::digits];
  char* const end = std::to_chars(std::begin(digits), std::end(digits), value, base).ptr;
  if (capitals) std::transform(digits, end, digits, [](char c) { return char(std::toupper(c)); });
  putPadded(sink, field, prefix, {digits, end});
}

void putUnsigned(Sink& sink, const Field& field, uint64_t value) {
  putNumber(sink, field, field.plusSign && value != 0 ? "+" : "", value, 10);
}

void putSigned(Sink& sink, const Field& field, int64_t value) {
  value < 0 ? putNumber(sink, field, "-", -uint64_t(value), 10) : putUnsigned(sink, field, value);
}

// Adds one in the last place.
void roundUp(std::string& digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit == '.') continue;
    *digit = *digit == '9' ? '0' : char(*digit + 1);
    if (*digit != '0') return;
  }
  digits.insert(digits.begin(), '1');
}

void putFixed(Sink& sink, const Field& field, double value) {
  const double magnitude =
      std::isnan(value) ? 0 : std::min<double>(std::abs(value), kLargestSigned);
  const uint32_t precision = field.hasPrecision ? field.precision : kDefaultPrecision;
  std::string digits = std::to_string(uint32_t(magnitude));
  if (precision > 0) {
    digits += '.';
    double fraction = magnitude - std::trunc(magnitude);
    for (uint32_t i = 1; i < precision; ++i) {
      fraction *= 10;
      digits += char('0' + int(fraction));
      fraction -= int(fraction);
    }
    const int lastTwo = int(100 * fraction);
    digits += char('0' + lastTwo / 10);
    if (lastTwo % 10 >= 5) roundUp(digits);
  }
  putPadded(sink, field, value < 0 ? "-" : field.plusSign ? "+" : "", digits);
}

// False for an unknown conversion, which takes no argument.
bool convert(Sink& sink, const Field& field, char conversion, const FormatArgument& argument) {
  const auto low = uint32_t(argument.integer);
  const auto prefix = [&](const char* text) { return field.alternate ? text : ""; };
  switch (conversion) {
    case 's':
      putText(sink, field, argument);
      break;
    case 'c':
      putCharacter(sink, field, low);
      break;
    case 'd':
    case 'i':
      putSigned(sink, field, field.isLong ? int64_t(argument.integer) : int32_t(low));
      break;
    case 'u':
      putUnsigned(sink, field, field.isLong ? argument.integer : low);
      break;
    case 'p':
    case 'x':
      putNumber(sink, field, prefix("0x"), low, 16);
      break;
    case 'X':
      putNumber(sink, field, prefix("0X"), low, 16, true);
      break;
    case 'o':
    case 'O':
      putNumber(sink, field, prefix("0"), low, 8);
      break;
    case 'f':
      putFixed(sink, field, argument.real);
      break;
    default:
      return false;
  }
  return true;
}

uint32_t formatInto(Sink sink, const char* format, FormatArguments arguments) {
  size_t next = 0;
  while (*format) {
    if (!skip(format, '%') || *format == '%') {
      sink.put(*format++);
    } else if (*format) {
      const Field field = parseField(format);
      if (convert(sink, field, *format,
                  next < arguments.size() ? arguments[next] : FormatArgument())) {
        ++format;
        ++next;
      } else {
        sink.put('%');
        sink.put(format[-1]);
      }
    }
  }
  return sink.finish();
}

}  // namespace

uint32_t KFVSnprintf(char* buffer, uint32_t size, const char* format, FormatArguments arguments) {
  return size == 0 ? 0 : formatInto(Sink(buffer, size - 1), format, arguments);
}

uint32_t KFVSprintf(char* buffer, const char* format, FormatArguments arguments) {
  return formatInto(Sink(buffer, kLargestSigned), format, arguments);
}

TKFString FormatVersion(uint8_t first, uint8_t second) {
  constexpr uint32_t kRoom = 16;
  TKFString text;
  text.reserve(kRoom, 0);
  KFSprintf(text.data(), "%d.%02d", first, second);
  return text;
}

uint32_t ParseUnsigned(const char* text, uint32_t maxLength, uint32_t base) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  constexpr uint32_t kDefaultMaxLength = 1000;
  if (!text || base == 0 || base > kDigits.size()) return 0;
  if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;

  uint64_t value = 0;
  for (uint32_t left = maxLength ? maxLength : kDefaultMaxLength; left > 0 && *text;
       --left, ++text) {
    const size_t digit = kDigits.find(char(std::toupper(uint8_t(*text))));
    if (digit >= base) return 0;
    value = value * base + digit;
    if (value > kLargestSigned) return 0;
  }
  return uint32_t(value);
}

}  // namespace KelvaneFramework
