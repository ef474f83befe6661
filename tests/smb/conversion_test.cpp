// Texts, statuses and passwords: what the client converts without a connection.
#include <gtest/gtest.h>

#include "smb/client/password_hashes.h"
#include "smb/client/status.h"
#include "smb/client/wire_text.h"
#include "smb/port/hash_primitives.h"
#include "smb/support/smb_client.h"
#include "smb/support/wire.h"
#include "support/test_clock.h"

namespace {

using namespace smb;
using namespace std::string_view_literals;
using test::fromHex;
using test::toHex;
using test::ucs2;

TEST(Unicode, TextsGoToUcs2) {
  constexpr Conversion kCompose = {.precompose = true};
  constexpr Conversion kDecompose = {.decompose = true};
  constexpr Conversion kEscape = {.escapeIllegal = true};
  // Each row names one option at most, so a failure points at one rule. With no option the letters
  // stay as they are composed, the symbol U+2400 becomes a real NUL, and a real NUL ends the text.
  // Big-endian output of U+0102 holds the bytes 01 02, which the little-endian literal has to
  // spell as U+0201.
  const struct {
    std::string_view in;
    Conversion how;
    std::u16string_view out;
  } cases[] = {
      {"\u00e9e\u0301", {}, u"\u00e9e\u0301"},
      {"\u00e9e\u0301", kCompose, u"\u00e9\u00e9"},
      {"\u00e9e\u0301", kDecompose, u"e\u0301e\u0301"},
      {"e\u0323\u0302", kCompose, u"\u1ec7"},
      {"\u0915\u093c", kCompose, u"\u0915\u093c"},  // excluded from composition
      {"\u0958", kDecompose, u"\u0915\u093c"},
      {"\u1f82", kDecompose, u"\u03b1\u0313\u0300\u0345"},
      {"\u00e9\u0323x\u0301\u0300", kDecompose, u"e\u0323\u0301x\u0301\u0300"},
      {"\u1100\u1161\u11a8", kCompose, u"\uac01"},
      {"\uac00\ud7a3", kDecompose, u"\u1100\u1161\u1112\u1175\u11c2"},
      {"\U0001f600\u2400", {}, u"\U0001f600\0"sv},
      {"a\0b"sv, {}, u"a"},
      {"\u0102", {.bigEndian = true}, u"\u0201"},
      {"a:/\x01\"*<>?\\|. .",
       {.privateUse = true},
       u"a\uf022\uf022\uf001\uf020\uf021\uf023\uf024\uf025\uf026\uf027. \uf029"},
      {"\xffz\xc3", kEscape, u"%FFz%C3"},
      {"\xc0\xaf", kEscape, u"%C0%AF"},
  };
  for (const auto& each : cases) {
    // The result includes the two zero bytes of the terminator.
    EXPECT_EQ(smb_utf8_to_ucs2_string(each.in, each.how), test::join({ucs2(each.out), {0, 0}}))
        << each.in;
  }

  // In order: a stray continuation byte, a missing one, an overlong form, a surrogate, U+FFFE, a
  // value above U+10FFFF, and a byte that can start nothing. Unless escaping is asked for, one of
  // these makes the whole text fail.
  for (const char* bad : {"\x80", "\xc3z", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xef\xbf\xbe",
                          "\xf4\x90\x80\x80", "\xf8"}) {
    EXPECT_EQ(smb_utf8_to_ucs2_string(bad, {}), std::nullopt) << toHex(bytesOf(bad));
  }
}

TEST(Unicode, TextsComeFromTheWireDecomposed) {
  const auto local = [](std::u16string_view text) {
    return smb_wire_to_local(Charset::Unicode, ucs2(text));
  };
  EXPECT_EQ(local(u"\u00e9\uac01\U0001f600"), "e\u0301\u1100\u1161\u11a8\U0001f600");
  // Private-use characters return to the ones they stand for, U+F022 to a colon and U+F028 to a
  // space. U+F02A lies past the mapped range and stays, and a NUL becomes the visible U+2400,
  // since it would end a C string.
  EXPECT_EQ(local(u"\uf022\uf028\uf01f\uf02a\0"sv), ": \x1f\uf02a\u2400");
  // A lone surrogate is written as three bytes, while U+FFFF ends the conversion and the z behind
  // it is lost.
  EXPECT_EQ(local(u"\xd800z\xffffz"), "\xed\xa0\x80z");
  // In this code page 0x80 is a C with cedilla, which comes out decomposed like the Unicode texts.
  EXPECT_EQ(smb_wire_to_local(Charset::Oem, fromHex("41 80 e1 ff")), "AC\u0327\u00df\u00a0");
}

TEST(Unicode, WhatFitsIsWrittenAndCounted) {
  std::array<char, 4> text;
  size_t written = 0;
  // The last letter takes two bytes in UTF-8. With "ab" they fill all four places and leave none
  // for the terminator, so the letter is dropped whole. Without a terminator the same text fits
  // exactly.
  EXPECT_EQ(smb_ucs2_to_utf8(ucs2(u"ab\u00e9"), text, written, {}), Error::NameTooLong);
  EXPECT_STREQ(text.data(), "ab");
  EXPECT_EQ(smb_ucs2_to_utf8(ucs2(u"ab\u00e9"), text, written, {.unterminated = true}),
            Error::None);

  std::array<uint8_t, 5> units;
  EXPECT_EQ(smb_utf8_to_ucs2("abc", units, written, {}), Error::NameTooLong);
  // Two units fill four of the five bytes, and half a unit is not written.
  EXPECT_EQ(written, 4u);

  // As with strlcpy, the result is the length of the source, so a value of at least the buffer's
  // size tells of a cut.
  EXPECT_EQ(smb_bounded_copy(text, "abcdef"), 6u);
  EXPECT_STREQ(text.data(), "abc");
}

TEST(Unicode, WireStringsAreAlignedOrInTheCodePage) {
  mb_chain chain;
  mb_begin(chain);
  // The letter and its diaeresis are composed to the single byte 8e, and the euro sign, which the
  // code page lacks, becomes 5f, an underscore.
  EXPECT_EQ(smb_put_dstring(chain, Charset::Oem, "A\u0308r\u20acr"), smb::Error::None);
  EXPECT_EQ(smb_put_dstring(chain, Charset::Unicode, "AB"), smb::Error::None);
  // The first string ends after five bytes, so one zero byte follows to bring the UCS-2 text to an
  // even offset.
  EXPECT_EQ(flatten(chain.head.get()), fromHex("8e725f72 00  00 4100 4200 0000"));

  // The length is added to and not replaced: 1 plus the two bytes of one unit makes 3. The chain
  // already stands at the even offset 12, so no padding is counted.
  size_t length = 1;
  EXPECT_EQ(smb_put_dmem(chain, Charset::Unicode, ":", {.privateUse = true}, &length),
            smb::Error::None);
  EXPECT_EQ(test::le16At(flatten(chain.head.get()), 12), 0xF022);
  EXPECT_EQ(length, 3u);
}

TEST(Status, BothFormsBecomeTheClientsNumbers) {
  // A status may also hold a DOS error, with the class in the low byte and the code in the upper
  // half: 0x00050002 is class 2, code 5. Codes that are not in the table, such as 0xC0009999,
  // become 5. The row with 0x80000022 shows that the severity does not change the result.
  constexpr std::pair<uint32_t, int> kStatuses[] = {
      {0, 0},
      {0x00000103, 0},
      {0x00000002, 0},
      {0x00050002, 52},
      {0x005B0002, 13},
      {0xC0000022, 13},
      {0x80000022, 13},
      {0xC000009A, 12},
      {0xC0000128, 9},
      {0xC000006D, 80},
      {0xC0000016, 35},
      {0xC0000120, 89},
      {0xC0000234, -5042},
      {0xC0000224, -5045},
      {0xC000025C, -5046},
      {0xC0000000, 5},
      {0xC0009999, 5},
      {0xC0000023, 32767},
  };
  for (const auto& [status, error] : kStatuses) {
    EXPECT_EQ(int(smb_maperr32(status)), error) << std::hex << status;
  }

  // Each row is class, code and expected number. Codes 18 and 158 of class 1 count as success. An
  // unknown code of class 3 gives 5, but an unknown class gives 72.
  constexpr std::array<int, 3> kDosErrors[] = {{0, 0, 0},       {1, 18, 0}, {1, 158, 0},
                                               {1, 234, 32767}, {1, 0, 72}, {2, 2, 80},
                                               {3, 39, 27},     {3, 99, 5}, {4, 1, 72}};
  for (const auto& [errorClass, code, error] : kDosErrors) {
    EXPECT_EQ(int(smb_maperror({DosClass(errorClass), uint16_t(code)})), error)
        << errorClass << ' ' << code;
  }
}

TEST(Hashes, Md4MatchesRfc1320) {
  // The 62 letters and digits leave no room for the padding and length in their 64-byte block, and
  // the 80 digits are longer than a block, so both need a second one.
  const std::pair<std::string_view, const char*> cases[] = {
      {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "043f8582f241db351ce627e153e7f0e4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const auto& [message, digest] : cases) EXPECT_EQ(toHex(md4(bytesOf(message))), digest);
}

TEST(Hashes, Md4TakesAMessageInPiecesAndDesDecrypts) {
  Md4Context context;
  smb_md_init(context);
  // The seventh piece runs from byte 60 to 70 and so crosses the block boundary. The digest must
  // equal that of the same 80 digits in one piece.
  for (int i = 0; i < 8; ++i) smb_md4_update(context, bytesOf("1234567890"));
  EXPECT_EQ(toHex(smb_md4_final(context)), "e33b4ddc9c38f2199c3e7b164fcc0536");

  // The example of FIPS 81.
  const DesSchedule key =
      smb_des_key_sched(DesBlock{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
  const DesBlock plain = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
  DesBlock cipher;
  smb_des_ecb(plain, key, DesDirection::Encrypt, cipher);
  EXPECT_EQ(toHex(cipher), "3fa40e8a984d4815");
  DesBlock decrypted;
  smb_des_ecb(cipher, key, DesDirection::Decrypt, decrypted);
  EXPECT_EQ(decrypted, plain);
}

TEST(Hashes, HmacMatchesRfc2202AndCutsLongKeys) {
  EXPECT_EQ(toHex(smb_compute_hmac_md5(Bytes(16, 0x0B), bytesOf("Hi There"))),
            "9294727a3638bb1c13f48ef8158bfc9d");
  EXPECT_EQ(toHex(smb_compute_hmac_md5(bytesOf("Jefe"), bytesOf("what do ya want for nothing?"))),
            "750c783e6ab0b503eaa86e310a5db738");
  EXPECT_EQ(toHex(smb_compute_hmac_md5(
                fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xCD))),
            "697eaf0aca3a3aea3a75164746ffaa79");
  // Plain HMAC would hash a key of more than 64 bytes. Here the key is cut to its first 64, so 80
  // equal bytes work like 64 of them.
  EXPECT_EQ(smb_compute_hmac_md5(Bytes(80, 0xAA), {}), smb_compute_hmac_md5(Bytes(64, 0xAA), {}));
}

// The server's challenge and the client's nonce from the examples of MS-NLMP, on which all the
// responses below depend.
constexpr Challenge kChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
constexpr Challenge kNonce = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

TEST(Hashes, LmAndNtlmMatchMsNlmp) {
  EXPECT_EQ(toHex(smb_make_lm_response("PASSWORD", kChallenge)),
            "98def7b87f88aa5dafe2df779688a172def11c7d5ccdef13");
  // The function does not change the case of the password, so a caller that needs capitals has to
  // pass them.
  EXPECT_NE(smb_make_lm_response("Password", kChallenge),
            smb_make_lm_response("PASSWORD", kChallenge));
  const SecretHash hash = smb_make_nt_hash("Password").value();
  EXPECT_EQ(toHex(hash), "a4f49c406510bdcab6824ee7c30fd852");
  EXPECT_EQ(toHex(smb_make_ntlm_response(hash, kChallenge)),
            "67c43011f30298a2ad35ece64f16331c44bdbed927841f94");
  // A password that is not valid UTF-8 has no hash.
  EXPECT_EQ(smb_make_nt_hash("\xff"), std::nullopt);
}

TEST(Hashes, NtlmV2MatchesMsNlmp) {
  const SecretHash hash = smb_make_ntlmv2_hash("Domain", "USER", "Password").value();
  EXPECT_EQ(toHex(hash), "0c868a403bfd7a93a3001ef22ef02e3f");
  // The response is a 16-byte digest followed by the client's nonce, seen here as the run of aa.
  EXPECT_EQ(toHex(smb_make_lmv2_response(hash, kChallenge, kNonce)),
            "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");

  test::TestClock clock;
  clock.advance(std::chrono::milliseconds(3999));
  // Two entries of type, length and text, where 0c00 is 12 bytes for six letters, and then an
  // empty entry that ends the list.
  const Bytes information = test::join(
      {fromHex("0200 0c00"), ucs2(u"Domain"), fromHex("0100 0c00"), ucs2(u"Server"), Bytes(4)});
  Bytes blob = smb_make_ntlmv2_blob(kNonce, information);
  // The blob starts with 16 bytes kept for the digest, which puts the time at 24. NT time counts
  // 100 ns steps from 1601, and 1970 is 116444736000000000. The 3.999 seconds are cut to 3, which
  // add 30000000.
  EXPECT_EQ(primitives::loadLittle<uint64_t>(&blob[24]), 116444736030000000u);
  // With the flag set the time goes down to an even second, so 3 becomes 2.
  EXPECT_EQ(smb_time_to_nt(clock.wallTime(), true), 116444736020000000u);

  // The example's time is 1601.
  std::fill_n(&blob[24], 8, 0);
  // The digest covers the bytes behind it, so it has to be made after the last change to the blob.
  smb_finish_ntlmv2_response(hash, blob, kChallenge);
  EXPECT_EQ(toHex(test::slice(blob, 0, 16)), "68cd0ab851e51c96aabc927bebef6a1c");
}

}  // namespace
