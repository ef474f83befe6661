/*
 * Checks how names, records and messages turn into bytes and text and back. The helpers build
 * awkward input, such as labels and names at their length limits, and Parsed reads one record out
 * of a packet the way the receiver does. Most tests are tables of input and expected text, in
 * which "refused" stands for a false or empty result. The last tests write messages, first under a
 * size limit and then with a signature, and compare the bytes sent.
 */
#include "mdns/checked_rig.h"
#include "mdns/core/message_io.h"
#include "mdns/log.h"
#include "mdns/unicast/tsig.h"
#include "mdns/wire/label_suffix.h"
#include "mdns/wire/message_writer.h"
#include "mdns/wire/record_display.h"
#include "mdns/wire/reverse_name.h"
#include "mdns/wire/service_name.h"
#include "support/wait.h"

namespace mdns {
namespace {

using test::fromHex;
using test::toHex;

// This conversion shows the name with escapes and a closing dot, the form in which the tables
// below expect it.
std::string dotted(NameView name) { return formatText("%##s", {name}); }

// Three labels of 63 bytes and one of `last`.
std::string longName(size_t last) {
  // In wire form this takes 3 * 64 + (last + 1) + 1 bytes, so 62 gives 256, the longest name
  // accepted, and 63 gives 257.
  const std::string label = std::string(63, 'a') + ".";
  return label + label + label + std::string(last, 'b');
}

// The length byte gives the label's type in its top two bits, and the bytes that it counts follow.
Buffer label(size_t length) { return Buffer{uint8_t(length)} + Buffer(length, 'x') + Buffer{0}; }

struct Parsed {
  explicit Parsed(const Record& record) {
    const Buffer bytes = response().answer(record).bytes;
    // Filled with a visible character so that text read past the record's own data would show up
    // in the result.
    buffer.data.fill('!');
    end = readRecord(*ReceivedMessage::from(bytes), kHeaderSize, kEthernet, RecordKindAnswer, rr,
                     buffer);
    // The reader steps over the whole record even when its data is refused, so that records behind
    // it can still be reached.
    EXPECT_EQ(end, bytes.size());
  }

  ResourceRecord rr;
  RecordBuffer buffer;
  Position end;
};

TEST(DomainName, ComparesWholeNamesWithAndWithoutCase) {
  EXPECT_TRUE(DomainNamesEqual(nameOf("Foo.LOCAL"), nameOf("foo.local")));
  EXPECT_FALSE(DomainNamesIdentical(nameOf("Foo.LOCAL"), nameOf("foo.local")));
  EXPECT_FALSE(DomainNamesEqual(nameOf("foo"), nameOf("foo.local")));
  const DomainName invalid = nameOf(std::string(64, 'x'));
  // An invalid name is not equal even to itself, so two broken names are not taken for a match.
  EXPECT_FALSE(DomainNamesEqual(invalid, invalid));

  // 0x0261 << 3, then the odd byte 'b' << 8.
  EXPECT_EQ(DomainNameHash(nameOf("AB")), 0x1308u + 0x6200u);
  // Besides names under local, the reverse names of link-local addresses count: 169.254 and, for
  // IPv6, fe80 to febf. In the second list c.e.f falls just outside that range.
  for (const char* name : {"x.Local", "1.1.254.169.in-addr.arpa", "0.B.e.f.ip6.arpa"}) {
    EXPECT_TRUE(IsLocalDomainName(nameOf(name))) << name;
  }
  for (const char* name : {"local.com", "1.1.168.192.in-addr.arpa", "c.e.f.ip6.arpa", ""}) {
    EXPECT_FALSE(IsLocalDomainName(nameOf(name))) << name;
  }
}

TEST(DomainName, ReadsDottedText) {
  // A backslash takes three decimal digits up to 255, so \065 is the letter A. 256 is too large,
  // and the backslash then merely escapes the 2. Empty labels are refused at the start and in the
  // middle, but one closing dot is fine.
  const std::pair<std::string, std::string> cases[] = {
      {"a\\.b.local", "03612e62056c6f63616c00"},
      {"\\065bc.", "0341626300"},
      {"\\256", "0332353600"},
      {".local", "refused"},
      {"a..b", "refused"},
      {"a\\", "refused"},
      {std::string(64, 'x'), "refused"},
      {longName(62), toHex(wireName(longName(62)))},
      {longName(63), "refused"},
  };
  for (const auto& [text, expected] : cases) {
    DomainName name;
    EXPECT_EQ(DomainNameFromString(name, text) ? toHex(NameView(name).wire()) : "refused", expected)
        << text;
  }
}

TEST(DomainName, BuildsServiceNames) {
  // Without an instance, a type of three labels is a subtype and gets _sub inserted, except for
  // _services._dns-sd._udp. An overlong protocol name is tolerated under local but not elsewhere.
  const struct {
    const char *instance, *type, *domain, *expected;
  } cases[] = {
      {"My Printer", "_IPP._tcp", "local", "My\\032Printer._IPP._tcp.local."},
      {nullptr, "_printer._ipp._tcp", "local", "_printer._sub._ipp._tcp.local."},
      {nullptr, "_services._dns-sd._udp", "local", "_services._dns-sd._udp.local."},
      {nullptr, "_a-very-long-protocol._tcp", "local", "_a-very-long-protocol._tcp.local."},
      {nullptr, "_a-very-long-protocol._tcp", "example", "refused"},
      {"P", "_ipp._sctp", "local", "refused"},
      {"P", "ipp._tcp", "local", "refused"},
      {"P", "_ipp-._tcp", "local", "refused"},
      {"P", "_ipp._tcp._tcp", "local", "refused"},
      {"P", "_ipp._tcp", "local.arpa", "refused"},
      {"P", "_ipp._tcp", "", "refused"},
  };
  for (const auto& c : cases) {
    DomainName name;
    const DomainLabel instance = labelOf(c.instance ? c.instance : "");
    // An absent instance is passed as a null pointer, which differs from an empty label.
    const bool built = ConstructServiceName(name, c.instance ? &instance : nullptr, nameOf(c.type),
                                            nameOf(c.domain));
    EXPECT_EQ(built ? dotted(name) : "refused", c.expected) << c.type;
  }
}

TEST(DomainName, RaisesSuffixesWithoutSplittingCharacters) {
  const auto bumped = [](const std::string& text, LabelStyle style) {
    DomainLabel label = labelOf(text);
    BumpLabelSuffix(label, style);
    return std::string(label.text());
  };
  EXPECT_EQ(bumped("Computer", LabelStyle::Plain), "Computer-2");
  EXPECT_EQ(bumped("Computer-9", LabelStyle::Plain), "Computer-10");
  // Without a hyphen the 7 belongs to the name, so a new suffix is added instead of raising the
  // digit.
  EXPECT_EQ(bumped("PC7", LabelStyle::Plain), "PC7-2");
  EXPECT_EQ(bumped("Printer ", LabelStyle::RichText), "Printer (2)");
  EXPECT_EQ(bumped("Printer (2)", LabelStyle::RichText), "Printer (3)");
  // From 10 on the step is random, between 1 and 100, so only the range 11 to 110 can be checked.
  EXPECT_THAT(std::stoi(bumped("C-10", LabelStyle::Plain).substr(2)),
              ::testing::AllOf(::testing::Ge(11), ::testing::Le(110)));
  // The three-byte euro sign fills the label to 63 bytes. Making room for "-2" would cut it in
  // two, so it goes as a whole. In the next case nothing but continuation bytes is there, and all
  // of them go.
  EXPECT_EQ(bumped(std::string(60, 'x') + "\u20AC", LabelStyle::Plain),
            std::string(60, 'x') + "-2");
  EXPECT_EQ(bumped(std::string(63, '\x80'), LabelStyle::Plain), "-2");
}

TEST(DomainName, MapsAddressesBothWays) {
  const IpAddress v6 = IPv6Address{0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB};
  EXPECT_EQ(dotted(reverseNameOf(kHostAddress)), "20.1.168.192.in-addr.arpa.");
  EXPECT_EQ(dotted(reverseNameOf(v6)),
            "B.A.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1.0.0.2.ip6.arpa.");

  const auto read = [](NameView name) {
    IpAddress address;
    // A refused name leaves the address unset, which is what is checked.
    static_cast<void>(GetIPFromName(address, name, ReverseMappingKind(name)));
    return address;
  };
  // The extra label in front is passed over, and only the four next to the suffix are read. Too
  // few labels, a value above 255 or four digits are refused.
  EXPECT_TRUE(mDNSAddressesEqual(read(nameOf("x.4.3.2.1.in-addr.arpa")), IPv4Address{1, 2, 3, 4}));
  EXPECT_TRUE(mDNSAddressesEqual(read(reverseNameOf(v6)), v6));
  for (const char* name :
       {"3.2.1.in-addr.arpa", "256.3.2.1.in-addr.arpa", "0004.3.2.1.in-addr.arpa"}) {
    EXPECT_FALSE(read(nameOf(name)).isSet()) << name;
  }
}

TEST(DomainName, HostLabelIsTheComputerNamesFirstPart) {
  EXPECT_EQ(hostLabelFrom("host.example").text(), "host");
  // An empty first part falls back to a fixed name, and one that is too long is cut to the 63
  // bytes that a label can hold.
  EXPECT_EQ(hostLabelFrom(".example").text(), "Computer");
  EXPECT_EQ(hostLabelFrom(std::string(100, 'x')).text(), std::string(63, 'x'));
}

TEST(Formatter, HasItsOwnConversions) {
  const IpAddress none;
  const IpAddress group = kMulticastGroupIPv6;
  // The "l" conversions work on 32 bits, so 0xFFFFFFFF prints as -1, and a negative width from an
  // argument means left alignment. A precision that would split a character drops it whole. Bad
  // input, such as a null string or an overlong label, is shown as a marked text.
  const std::pair<std::string, const char*> cases[] = {
      {formatText("%d|%+d|% d|%05d|%-4d|%*d|%.3u", {-7, 7, 7, -7, 7, -3, 7, 7}),
       "-7|+7| 7|-0007|7   |7  |007"},
      {formatText("%ld %lu %hd %#x %#X %#o %c%%", {0xFFFFFFFFu, -1, 0x18000, 255, 255, 8, 'z'}),
       "-1 4294967295 -32768 0xff 0XFF 010 z%"},
      {formatText("%p %s %s", {InterfaceId::LocalOnly, DnsType::A, DnsType(99)}),
       "FFFFFFFE Addr (99)"},
      {formatText("%#s|%##s|%##s|%.2s|%s", {labelOf("a.b"), nameOf(""), nameOf("a b.c"), "a\u00E9",
                                            static_cast<const char*>(nullptr)}),
       "a.b|.|a\\032b.c.|a|<<NULL>>"},
      {formatText("%##s", {nameOf("a." + std::string(70, 'x'))}), "a.<<INVALID LABEL LENGTH 70>>"},
      {formatText("%.4a %.6a %#a", {kHostAddress, HardwareAddress{1, 2, 3, 4, 5, 0xAB}, group}),
       "192.168.1.20 01:02:03:04:05:AB FF02:0000:0000:0000:0000:0000:0000:00FB"},
      {formatText("%#a %y", {none}),
       "\u00ABZERO ADDRESS\u00BB <<UNKNOWN FORMAT CONVERSION CODE %y>>"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);

  std::array<char, 5> small;
  int32_t count = 0;
  // The euro sign needs 3 bytes and the terminator 1, but only 3 of the 5 are left, so the text
  // ends after "ab" and stays terminated.
  EXPECT_EQ(mDNS_FormatString(small, "ab%n\u20AC", &count), 2u);
  EXPECT_STREQ(small.data(), "ab");
  EXPECT_EQ(count, 2);
}

TEST(MessageReader, RefusesNamesThatLoopOrLeaveTheMessage) {
  // Each tail follows the 3 bytes of the name "a", so reading starts at offset 3. c000 points back
  // to "a"; c003 points to itself, or to the label before it; c005 points forward and is refused
  // although a valid name lies there. Top bits 01 and 10 mark label types that are not accepted.
  const std::pair<Buffer, std::string> cases[] = {
      {fromHex("0162 c000"), "b.a."},
      {fromHex("c003"), "refused"},
      {fromHex("0162 c003"), "refused"},
      {fromHex("c005 00"), "refused"},
      {fromHex("c0"), "refused"},
      {fromHex("0262"), "refused"},
      {fromHex("4000"), "refused"},
      {fromHex("8000"), "refused"},
      {wireName(longName(63)), "refused"},
      {label(63), std::string(63, 'x') + "."},
      {label(64), "refused"},
      {label(128), "refused"},
  };
  // A reader that follows a pointer to itself would never return.
  const test::Watchdog watchdog("every name to be read or refused");
  for (const auto& [tail, expected] : cases) {
    DomainName name;
    EXPECT_EQ(readDomainName(wireName("a") + tail, 3, name) ? dotted(name) : "refused", expected)
        << toHex(tail);
  }
  DomainName longest;
  // The result is the position just behind the name, here the full 256 bytes.
  EXPECT_EQ(readDomainName(wireName(longName(62)), 0, longest), 256u);

  // A question's name is skipped over by the same rules.
  for (const size_t length : {63, 64, 128}) {
    // The header announces one question, and the name is followed by type 1 and class 1, so the
    // answers begin where the message ends.
    const Buffer query = fromHex("0000 0000 0001 0000 0000 0000") + label(length) + big32(0x10001);
    const Position answers = locateSection(*ReceivedMessage::from(query), Section::Answers);
    EXPECT_EQ(answers, length == 63 ? Position(query.size()) : Position()) << length;
  }
}

TEST(MessageReader, ShowsOnlyWhatARecordHolds) {
  Buffer manyLeases;
  // Each lease option takes 8 bytes in the message but counts as 24 once read, so 342 of them grow
  // to 8208, and the record comes out empty.
  for (int i = 0; i < 342; ++i) manyLeases = manyLeases + leaseOption(1);
  // The first number is the length after reading: a compressed SRV target is expanded, giving 6 +
  // 3 = 9. c00c points to the record's own name at offset 12. Data that is too long, too short or
  // followed by stray bytes gives 0, whereas a TXT string that announces too much shows just what
  // is there. In 400080, bits 1 and 16 stand for types A and TXT.
  const std::pair<Record, std::string> cases[] = {
      {{"n", DnsType::A, {1, 2, 3, 4}}, "   4 n. Addr 1.2.3.4"},
      {{"n", DnsType::A, {1, 2, 3, 4, 5}}, "   0 n. Addr "},
      {{"n", DnsType::SRV, fromHex("0001 0002 0003 c00c")}, "   9 n. SRV 1 2 3 n."},
      {{"n", DnsType::SRV, fromHex("0001 0002 0003 0161")}, "   0 n. SRV "},
      {{"n", DnsType::HINFO, fromHex("0161 0162")}, "   4 n. HINFO a\u00A6b"},
      {{"n", DnsType::HINFO, fromHex("0161 0262")}, "   0 n. HINFO "},
      {{"n", DnsType::TXT, fromHex("0961")}, "   2 n. TXT a"},
      {{"n", DnsType(99), fromHex("6101")}, "   2 n. (99) RDLen 2: a."},
      {{"n", DnsType::PTR, {}, 0, kClassAny}, "   0 n. PTR << ZERO RDATA LENGTH >>"},
      {{"n", DnsType::PTR, fromHex("c00c"), 0, kClassAny}, "   3 n. PTR n."},
      {{"n", DnsType::NSEC, fromHex("c00c 00 03 400080")}, "   8 n. NSEC Addr TXT "},
      {{"n", DnsType::NSEC, fromHex("c00c 01 01 40")}, "   0 n. NSEC "},
      {{"n", DnsType::NSEC, fromHex("c00c 00 01 40 00")}, "   0 n. NSEC "},
      {{"n", DnsType::NSEC, fromHex("c00c 00 21") + Buffer(33, 0x40)}, "   0 n. NSEC "},
      {{"n", DnsType::PTR, fromHex("c00c 00")}, "   0 n. PTR "},
      {{"n", DnsType::MX, fromHex("0001 c00c 00")}, "   0 n. (15) "},
      {{"n", DnsType::SOA, fromHex("c00c c00c") + Buffer(21, 0)}, "   0 n. SOA "},
      {optRecord(fromHex("0003 0001 ff") + leaseOption(4000000)),
       "  24 . OPT Max 1440 Lease 1835008"},
      {optRecord(ownerOption(7)),
       "  24 . OPT Max 1440 Vers 0 Seq   7 MAC 0A:0B:0C:0D:0E:0F I-MAC 1A:1B:1C:1D:1E:1F Password "
       "******"},
      {optRecord(fromHex("0002 0005 00000001")), "   0 . OPT "},
      {optRecord(manyLeases), "   0 . OPT "},
  };
  for (const auto& [record, expected] : cases) {
    EXPECT_EQ(RecordDisplayString(Parsed(record).rr), expected);
  }

  // A long lifetime is cut to 1835008, but the highest value passes unchanged.
  EXPECT_EQ(Parsed({"n", DnsType::TXT, {0}, 4000000}).rr.ttl, 1835008u);
  EXPECT_EQ(Parsed({"n", DnsType::TXT, {0}, 0xFFFFFFFF}).rr.ttl, 0xFFFFFFFFu);
  // The target equals the record's name apart from case, so it is counted as a two-byte pointer: 6
  // + 2 = 8.
  EXPECT_EQ(Parsed({"n", DnsType::SRV, serviceData(1, "N")}).rr.estimatedLength, 8);
}

TEST(MessageWriter, CompressesNamesExceptTheTargetInAnUpdate) {
  const Parsed srv({"s.local", DnsType::SRV, serviceData(80, "h.local")});
  const auto written = [&](uint16_t flags, size_t limit) {
    DNSMessage message;
    InitDNSMessageHeader(message, 1, flags);
    putQuestion(message, nameOf("s.local"), DnsType::SRV, kClassInternet);
    PutResourceRecordTTLWithLimit(message, message.header.answers, srv.rr, 10, limit);
    // Leaves out the id and flags, so the text begins with the four section counts.
    return toHex(message.wire().subspan(4));
  };
  const std::string question = "0173 056c6f63616c 00 0021 0001";
  const auto hex = [](const std::string& spaced) { return toHex(fromHex(spaced)); };
  const std::string start = "0001 0001 0000 0000" + question + "c00c 0021 0001 0000000a";
  // Header and question take 25 bytes, the start of the record 12 and its data 10, so 47 is an
  // exact fit. c00e points to "local" inside the question. An update, 0x2800, spells the target
  // out in full, giving 15 bytes of data.
  EXPECT_EQ(written(0, 47), hex(start + "000a 0000 0000 0050 0168 c00e"));
  EXPECT_EQ(written(0x2800, 999), hex(start + "000f 0000 0000 0050 0168 056c6f63616c 00"));
  // One byte less leaves no trace of the record: its bytes are taken back and the answer count
  // stays 0.
  EXPECT_EQ(written(0, 46), hex("0001 0000 0000 0000" + question));
}

using Signing = RigTest;

TEST_F(Signing, MatchesTheKnownMacWhateverTheKeyNamesCase) {
  for (const char* keyName : {"key.test", "KEY.Test"}) {
    CredentialEntry key;
    setKey(key, "example.com", keyName, "0123456789abcdef");
    // The signature covers the time of signing, so a fixed clock is needed for a known result.
    clock.setWallTime(platform::WallTime(std::chrono::seconds(1700000000)));
    DNSMessage message;
    InitDNSMessageHeader(message, 0x1234, 0x0100);
    putQuestion(message, nameOf("example.com"), DnsType::SOA, kClassInternet);

    EXPECT_EQ(mDNSSendDNSMessage(m, message, {kNameServer, 53}, &key), StatusOk);
    const Buffer sent = platform.sent.back().bytes;
    // Ahead of the 16-byte MAC lie 12 bytes of header, 17 of question, 20 for the signature
    // record's start, 26 for the algorithm name and 10 for time, tolerance and MAC length: 85.
    // Another 6 follow it, which makes 107.
    ASSERT_EQ(sent.size(), 107u);
    EXPECT_EQ(toHex(Bytes(sent).subspan(85, 16)), "8dde4731a4eceb867fdcfb9b7ca6702e");

    // The sending has left no signature behind, and adds none to one that is there.
    ASSERT_TRUE(DNSDigest_SignMessage(message, key, 0));
    EXPECT_EQ(mDNSSendDNSMessage(m, message, {kNameServer, 53}, &key), StatusOk);
    // Equal bytes show that the signature already present was replaced by neither a second one nor
    // a different one.
    EXPECT_EQ(platform.sent.back().bytes, sent);
  }
}

}  // namespace

}  // namespace mdns
