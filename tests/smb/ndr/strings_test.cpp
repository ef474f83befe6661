#include <gmock/gmock.h>

#include "smb/ndr/basic_types.h"
#include "smb/ndr/string_types.h"
#include "smb/ndr/utf8.h"
#include "smb/ndr/wire_matchers.h"

namespace ndr {
namespace {

using test::fromHex;
using test::HasSent;
using test::Pass;

Pass sent(const void* text, const ndr_type_desc& type = s_wchar, uint8_t options = 0) {
  Pass out = Pass::sending();
  out.stream().options = options;
  // The pass keeps the failure, which HasSent and the callers look at.
  static_cast<void>(ndr_walk_top(out.refer(type, &text, kReference)));
  return out;
}

// The text, or the failure.
std::string received(const test::Bytes& pdu, const ndr_type_desc& type = s_wchar) {
  const char* text = nullptr;
  Pass in = Pass::receiving(pdu);
  const bool succeeded = ndr_walk_top(in.refer(type, &text, kReference));
  EXPECT_LT(in.allocated(), 1000 + 2 * pdu.size());
  return succeeded ? text : in.failure();
}

std::string repeated(std::string_view text, int count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

TEST(WideString, IsSentAsUcs2WithOrWithoutItsTerminator) {
  const char* text = "a\u00e9\u20ac";
  EXPECT_THAT(sent(text), HasSent("04000000 00000000 04000000 6100 e900 ac20 0000"));
  EXPECT_THAT(sent(""), HasSent("01000000 00000000 01000000 0000"));
  EXPECT_THAT(sent(text, s_wchar, kOmitTerminator),
              HasSent("04000000 00000000 03000000 6100 e900 ac20"));
  EXPECT_THAT(sent("", s_wchar, kOmitTerminator), HasSent("01000000 00000000 00000000"));
}

TEST(WideString, AlignsToFourEvenWhenItAsksForItsOwnAlignment) {
  uint8_t byte = 1;
  const char* text = "";
  Pass out = Pass::sending();
  ndr_walk_ref string = out.refer(s_wchar, &text, kReference);
  string.natural_align = true;

  ASSERT_TRUE(out.walk(_uint8_t, &byte) && ndr_walk_top(string));
  EXPECT_THAT(out, HasSent("01 000000  01000000 00000000 01000000 0000"));
}

TEST(WideString, IsSentUpTo255CharactersOfUtf8) {
  const std::string longest = repeated("\u20ac", 255);
  EXPECT_EQ(received(sent(longest.c_str()).bytes()), longest);
  EXPECT_EQ(sent(repeated("a", 256).c_str()).failure(), "-24 at 1197");
  EXPECT_EQ(sent("a\xff").failure(), "-24 at 1197");
}

TEST(WideString, IsReceivedUpToItsActualCountOrFirstZero) {
  const std::pair<std::string, std::string> cases[] = {
      {"00000000 00000000 00000000", ""},
      {"02000000 00000000 02000000 ac20 ac20", "\u20ac\u20ac"},
      {"03000000 00000000 03000000 6100 0000 6200", "a"},
      {"ffffffff 00000000 01000000 6100 6200", "a"},
      {"2c010000 00000000 2c010000" + repeated("ac20", 300), repeated("\u20ac", 300)},
      {"02000000 01000000 01000000 6100", "-25 at 1256"},
      {"01000000 00000000 02000000 6100 0000", "-24 at 1256"},
      {"00000010 00000000 00000010", "-3 at 1493"},
      {"01000080 00000000 01000080 6100", "-3 at 1493"},
  };
  for (const auto& [pdu, text] : cases) EXPECT_EQ(received(fromHex(pdu)), text) << pdu;
}

TEST(PlainString, TakesExactlyItsActualCount) {
  const uint32_t words[] = {0x0100, 0x01000000, 0};
  EXPECT_THAT(sent(words, s_uint32_t),
              HasSent("03000000 00000000 03000000 00010000 00000001 00000000"));
  EXPECT_THAT(sent("ab", s_char, kOmitTerminator), HasSent("03000000 00000000 02000000 6162"));
  EXPECT_EQ(received(fromHex("09000000 00000000 02000000 6162 6364"), s_char), "ab");
}

TEST(PlainString, IsSentUpTo1024Bytes) {
  const std::string longest(1023, 'x');
  EXPECT_EQ(received(sent(longest.c_str(), s_char).bytes(), s_char), longest);

  const std::vector<uint64_t> unterminated(128, 1);
  EXPECT_EQ(sent(unterminated.data(), s_uint64_t).failure(), "-24 at 1215");
}

TEST(Utf8, ConvertsEachLengthBothWays) {
  const std::pair<char16_t, std::string> cases[] = {
      {0x007F, "\x7f"},         {0x0080, "\xc2\x80"},     {0x07FF, "\xdf\xbf"},
      {0x0800, "\xe0\xa0\x80"}, {0xD83D, "\xed\xa0\xbd"}, {0xFFFF, "\xef\xbf\xbf"},
  };
  for (const auto& [unit, text] : cases) {
    char bytes[kMaxUtf8Sequence];
    EXPECT_EQ(std::string(bytes, wchar_to_utf8(bytes, unit)), text);
    char16_t decoded = 0;
    EXPECT_EQ(utf8_to_wchar(&decoded, text.c_str(), 0), int(text.size()));
    EXPECT_EQ(int(decoded), int(unit));
  }
}

TEST(Utf8, RefusesBrokenAndFourByteSequencesButNotOverlongOnes) {
  for (const char* text : {"\x80", "\xc3", "\xc3z", "\xe2\x82", "\xf0\x9f\x98\x80"}) {
    EXPECT_EQ(utf8_to_wchar(nullptr, text, kMaxUtf8Sequence), -1);
    EXPECT_EQ(utf8_wchar_size(text), 0xFFFFFFFF);
  }
  EXPECT_EQ(utf8_to_wchar(nullptr, "", kMaxUtf8Sequence), 0);
  EXPECT_EQ(utf8_wchar_size("\xc1\x81z"), 4u);
}

}  // namespace
}  // namespace ndr
