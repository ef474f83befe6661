#include "framework/base/format.h"

#include <gtest/gtest.h>

namespace KelvaneFramework {
namespace {

TEST(Format, ConvertsInItsOwnWay) {
  const struct {
    const char* format;
    FormatArgument argument;
    std::string_view expected;
  } kCases[] = {
      {"%04X", 0x1A, "001A"},
      {"%#x", 255, "0xff"},
      {"%#X", 0, "0X0"},
      {"%#o", 0, "00"},
      {"%o", 8, "10"},
      {"%lx", 0x1'0000'0002, "2"},
      {"%05d", -42, "00-42"},
      {"%-05d", 42, "42000"},
      {"%-5d|", -7, "-7   |"},
      {"%+d", 0, "0"},
      {"%+u", 3, "+3"},
      {"%d", INT32_MIN, "-2147483648"},
      {"%u", -1, "4294967295"},
      {"%ld", 4294967296, "4294967296"},
      {"%ld", INT64_MIN, "-9223372036854775808"},
      {"%s", nullptr, "(null)"},
      {"%ts", nullptr, ""},
      {"%5.2ts", "abc", "  abc"},
      {"%ls", u"\u00E9", "\xC3\xA9"},
      {"%ls", u"\xD800", ""},
      {"%2c", 0, "  "},
      {"%c", 0x141, "A"},
      {"%lc", 0xE9, "\xC3\xA9"},
      {"%f", 0.5, "0.500000"},
      {"%.2f", 1.005, "1.00"},
      {"%.0f", 2.7, "2"},
      {"%.1f", -9.96, "-10.0"},
      {"%+.1f", 0.0, "+0.0"},
      {"%.1f", 1e30, "2147483647.0"},
      {"%y %d", 1, "%%y 1"},
      {"%5y", 1, "%5y"},
      {"%+-d", 1, "%+-d"},
      {"100%% %", 1, "100% "},
      {"%d %s", 1, "1 (null)"},
  };
  for (const auto& c : kCases) {
    char buffer[32];
    EXPECT_EQ(KFVSprintf(buffer, c.format, {&c.argument, 1}), c.expected.size()) << c.format;
    EXPECT_EQ(buffer, c.expected) << c.format;
  }
  EXPECT_EQ(FormatVersion(1, 5).view(), "1.05");
}

TEST(Format, BoundedOutputEndsInsideItsBuffer) {
  char buffer[10] = "untouched";
  EXPECT_EQ(KFVSnprintf(buffer, 0, "text", {}), 0u);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(KFVSnprintf(buffer, sizeof buffer, "ab%-30sz", MakeFormatArguments("cd")), 9u);
  EXPECT_STREQ(buffer, "abcd     ");
}

TEST(ParseUnsigned, BadInputAndEveryOverflowGiveZero) {
  const struct {
    const char* text;
    uint32_t maxLength, base, expected;
  } kCases[] = {
      {"8080", 0, 10, 8080},    {"8080", 2, 10, 80},      {"80a", 0, 10, 0},
      {"0x1F", 0, 16, 31},      {"1", 0, 17, 0},          {"2147483647", 0, 10, 2147483647},
      {"2147483648", 0, 10, 0}, {"9999999999", 0, 10, 0}, {nullptr, 0, 10, 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(ParseUnsigned(c.text, c.maxLength, c.base), c.expected);
}

}  // namespace
}  // namespace KelvaneFramework
