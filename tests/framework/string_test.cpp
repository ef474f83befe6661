/*
 * Pins down the string class at its edges, then the splitting and conversion functions built
 * around it. A string's buffer size includes the terminator, and its text ends at the first zero,
 * however large the buffer is. The tests use both measures, so a change to one can break callers
 * that rely on the other. For the conversions, the state of the target after a refusal matters as
 * much as the result.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "framework/base/kf_string.h"
#include "framework/base/split_string.h"
#include "framework/base/text_conversion.h"

namespace KelvaneFramework {
namespace {

using ::testing::ElementsAre;

TEST(String, SizeCountsTheWholeBuffer) {
  TKFString text;
  EXPECT_EQ(text.bufferSize(), 0u);
  text.assign("abc");
  // Text of the same length goes into the buffer already there, so the pointer stays the same.
  const char* const buffer = text.c_str();
  text.assign("xyz");
  EXPECT_EQ(text.c_str(), buffer);

  // Reserving less than the present four bytes changes nothing. Reserving eight keeps "xyz" and
  // its terminator and fills the rest with the given byte.
  text.reserve(3, 0);
  EXPECT_EQ(text.bufferSize(), 4u);
  text.reserve(8, 0);
  EXPECT_EQ(std::string(text.c_str(), text.bufferSize()), std::string("xyz\0\0\0\0\0", 8));
  // The length is 3, and as a buffer size this has to include the terminator, so only "xy" still
  // fits.
  text.resizeKeep(text.length(), 0);
  EXPECT_EQ(text.view(), "xy");
  text.assign(nullptr);
  EXPECT_EQ(text.bufferSize(), 0u);
}

TEST(String, EveryBufferHoldsATerminator) {
  TKFString text;
  // Four bytes filled with 'x' still end in a terminator, which leaves three visible characters.
  EXPECT_TRUE(text.reserve(4, 'x'));
  EXPECT_EQ(text.view(), "xxx");
  // Unlike resizeKeep, resize does not keep the text, so the string reads as empty although it has
  // nine bytes.
  EXPECT_TRUE(text.resize(9));
  EXPECT_EQ(text.bufferSize(), 9u);
  EXPECT_EQ(text.view(), "");
  EXPECT_FALSE(text.resize(0));
}

TEST(String, SourceMayLieInsideTheString) {
  TKFString text = "abcd";
  // Growing may move the buffer that the argument points into, so the source has to stay readable
  // until it is copied.
  EXPECT_EQ(text.append(text.c_str()).view(), "abcdabcd");
  // Here the target starts before the source in the same buffer and the two overlap: "abcdabcd"
  // from index 2 is "cdabcd", of which three characters from index 1 are "dab".
  text.assign(text.c_str() + 2);
  EXPECT_EQ(text.view(), "cdabcd");
  text.assign(text.c_str() + 1, 3);
  EXPECT_EQ(text.view(), "dab");
}

TEST(String, EmptyStringsSurviveCopiesAndMoves) {
  std::vector<TKFString> texts;
  for (int i = 0; i < 20; ++i) texts.emplace_back(i % 2 ? "odd" : "");
  // Erasing the first element moves all the others down by one, so empty strings are assigned over
  // full ones and the reverse. Afterwards the even places hold "odd".
  texts.erase(texts.begin());
  const std::vector<TKFString> copies = texts;
  // The copies are checked after their sources are gone, so they must have buffers of their own.
  texts.clear();
  for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i].view(), i % 2 ? "" : "odd");
}

TEST(String, NothingBehindTheTerminatorIsSeen) {
  TKFString text = "abcdefg";
  // The text is now "abcd", while "fg" still lies in the buffer at 5 and 6 and the old terminator
  // at 7.
  text.data()[4] = 0;
  EXPECT_EQ(text.substr(2, 100).view(), "cd");
  // The positions are the new terminator, a byte behind it, the end of the eight-byte buffer and
  // one past that.
  for (const uint32_t pos : {4, 5, 8, 9}) EXPECT_EQ(text.substr(pos, 2).view(), "") << pos;
  // 'f' is listed first but lies behind the terminator, so the match is 'd' at 3.
  EXPECT_EQ(text.findFirstOf("fd", 0), 3);
  EXPECT_EQ(text.findFirstOf("f", 5), -1);
  // The buffer does hold "fg" at 5, but from there the text counts as empty and so sorts before
  // it.
  EXPECT_EQ(text.compare(5, "fg", CaseMode::Sensitive), -1);
  EXPECT_EQ(text.compare(5, "", CaseMode::Sensitive), 0);
  EXPECT_EQ(text.compare(4, "", CaseMode::Sensitive), 1);
}

TEST(String, ComparesUnsignedBytes) {
  EXPECT_EQ(TKFString("a").compare(0, "A", CaseMode::Sensitive), 1);
  EXPECT_EQ(TKFString("a").compare(0, "A", CaseMode::Insensitive), 0);
  // As unsigned bytes, 0xE9 is 233 and 'z' is 122. As signed ones, 0xE9 would be negative and sort
  // first.
  EXPECT_EQ(TKFString("\xE9").compare(0, "z", CaseMode::Sensitive), 1);
  EXPECT_EQ(TKFString("xabc").compare(1, "abd", 2, CaseMode::Sensitive), 0);
  EXPECT_EQ(TKFString().compare(0, "", CaseMode::Sensitive), 0);
}

TEST(String, SplitYieldsEmptyPiecesAndStopsWhenTold) {
  // The callback returns true to stop the splitting. The plus sign turns the lambda into a plain
  // function pointer, and "last" and "pieces" are bound ahead of the piece that each call
  // supplies.
  const auto collect =
      +[](const TKFString& last, std::vector<std::string>& pieces, const TKFString& piece) {
        pieces.push_back(piece.c_str());
        return piece.view() == last.view();
      };
  std::vector<std::string> pieces;
  // No piece equals "z", so the split runs to its end and returns false. The text after the last
  // separator counts as a piece, even when empty.
  EXPECT_FALSE(
      SplitString("a;;b;", ';', MakeInvoker(collect, TKFString("z"), SInvokerRefWrapper(pieces))));
  EXPECT_THAT(pieces, ElementsAre("a", "", "b", ""));
  pieces.clear();
  EXPECT_TRUE(
      SplitString("a;;b;", ';', MakeInvoker(collect, TKFString("a"), SInvokerRefWrapper(pieces))));
  EXPECT_THAT(pieces, ElementsAre("a"));
}

TEST(TextConversion, AnsiHonoursItsCountAndRefusesWhatItCannotHold) {
  // There is no terminator, so the count of 2 is all that tells the conversion where to stop.
  const char16_t unterminated[] = {u'a', u'b', u'c'};
  TKFString narrow;
  EXPECT_TRUE(WideToAnsi(narrow, unterminated, 2));
  EXPECT_FALSE(WideToAnsi(narrow, u""));
  EXPECT_FALSE(WideToAnsi(narrow, u"\u4E2D"));
  // Neither refusal has touched the result of the earlier success.
  EXPECT_EQ(narrow.view(), "ab");

  TKFWideString wide;
  EXPECT_TRUE(AnsiToWide(wide, "abc", 2));
  EXPECT_FALSE(AnsiToWide(wide, ""));
  EXPECT_TRUE(wide.view() == u"ab");
}

TEST(TextConversion, Utf8JoinsPairsAndRefusesHalves) {
  TKFString text;
  EXPECT_TRUE(WideToUtf8String(text, u"a\u00E9\u20AC\U0001F600"));
  EXPECT_EQ(text.view(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Unlike WideToAnsi, a failure here empties the target.
  EXPECT_FALSE(WideToUtf8String(text, u"a\xD800"));
  EXPECT_EQ(text.bufferSize(), 0u);

  // unitsTaken is how far the source pointer has moved; on failure it stops in front of the unit
  // that could not be converted. A high half at the very end is "exhausted", since its partner may
  // still follow, and one before 'z' is illegal. Lenient mode encodes that half by itself in three
  // bytes.
  const struct {
    std::u16string_view source;
    UtfMode mode;
    UtfResult result;
    ptrdiff_t unitsTaken;
    std::string_view output;
  } kCases[] = {
      {u"a\xD800", UtfMode::Lenient, UtfResult::SourceExhausted, 1, "a"},
      {u"a\xD800z", UtfMode::Strict, UtfResult::SourceIllegal, 1, "a"},
      {u"\xDC00", UtfMode::Strict, UtfResult::SourceIllegal, 0, ""},
      {u"\xD800z", UtfMode::Lenient, UtfResult::Ok, 2, "\xED\xA0\x80z"},
      {u"a\U0001F600", UtfMode::Strict, UtfResult::TargetExhausted, 1, "a"},
  };
  for (const auto& c : kCases) {
    // Four bytes just hold the three of a lone half and 'z', but not 'a' and the four of a pair.
    // In that case only 'a' is written and no part of the pair.
    char buffer[4];
    const char16_t* source = c.source.data();
    char* target = buffer;
    EXPECT_EQ(
        ConvertUTF16ToUTF8(source, source + c.source.size(), target, std::end(buffer), c.mode),
        c.result);
    EXPECT_EQ(source - c.source.data(), c.unitsTaken);
    EXPECT_EQ(std::string_view(buffer, target), c.output);
  }
}

}  // namespace
}  // namespace KelvaneFramework
