/*
 * Pins down how addresses are parsed and formatted, and how the resolver turns the system's
 * answers into entries. The address tests are pure text work, and the sorting test feeds collect
 * with made-up answers, so neither needs a network. The last test asks the real system and
 * therefore has to start the socket system first.
 */
#include "framework/net/address.h"

#include <gmock/gmock.h>

#include "framework/net/resolver.h"
#include "framework/net/socket.h"
#include "primitives/scope_exit.h"

namespace KelvaneFramework::NetSDK {
namespace {

using platform::Transport;
using ::testing::ElementsAre;

TEST(Address, TextsAreReadAndWrittenInTheirShortestForm) {
  // The longest run of zero groups is shortened, the first of two equal ones, and a single zero
  // group stays. A numeric scope is kept while a named one is dropped.
  const std::pair<const char*, const char*> kCases[] = {
      {"192.168.0.10", "192.168.0.10"},
      {"1.2.3.09 trailing", "1.2.3.9"},
      {"::", "::"},
      {"::1", "::1"},
      {"1::", "1::"},
      {"[FE80::0001%4]", "fe80::1%4"},
      {"fe80::1%eth0", "fe80::1"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
      {"1:0:2:0:0:0:3:0", "1:0:2::3:0"},
      {"1:2:3:4:5:6:0:8", "1:2:3:4:5:6:0:8"},
      {"::ffff:102:304", "::ffff:1.2.3.4"},
      {"::1.2.3.4", "::1.2.3.4"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
  };
  for (const auto& [text, expected] : kCases) {
    const auto address = ParseIPAddress(text);
    ASSERT_TRUE(address) << text;
    EXPECT_STREQ(FormatIPAddress(*address, true).c_str(), expected);
  }
}

TEST(Address, MalformedTextsAreRefused) {
  for (const char* text :
       {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1.2.3.08", "0x1.2.3.4", "1..3.4", "1.2.3.4x",
        ":1::", "1::2::3", ":::", "1::2:", "12345::", "1:2:3:4:5:6:7", "1:2:3:4::5:6:7:8", "[::1",
        "::1%", "1.2.3.4::", "::g"}) {
    EXPECT_FALSE(ParseIPAddress(text)) << text;
  }
  // The text is well formed, so it is the requested family that makes it fail.
  EXPECT_FALSE(ParseIPAddress("::1", Family::IPv4));
}

TEST(Address, OnlyEmbeddedIPv4AddressesAreGivenOut) {
  uint32_t value = 0;
  for (const char* text : {"1.2.3.4", "::ffff:1.2.3.4", "::1.2.3.4"}) {
    // Resetting value within the argument keeps the result of the previous text from passing for
    // this one.
    EXPECT_TRUE(ParseIPAddress(text)->toIPv4(value = 0)) << text;
    EXPECT_EQ(value, 0x01020304u);
  }
  for (const char* text : {"::", "::1", "1::ffff:1.2.3.4", "::1:1.2.3.4"}) {
    EXPECT_FALSE(ParseIPAddress(text)->toIPv4(value)) << text;
  }
}

TEST(Resolver, SortsAndMergesTheSystemsAnswers) {
  const auto answer = [](const char* text, std::optional<Transport> transport) {
    return platform::NameAnswer{SSocketAddress(*ParseIPAddress(text), 0).endpoint(), transport};
  };
  const platform::NameAnswer answers[] = {
      answer("::1", std::nullopt), answer("10.0.0.20", Transport::Tcp),
      answer("10.0.0.20", Transport::Udp), answer("10.0.0.5", Transport::Udp)};
  const auto collect = [&](SSocketKind kind) {
    std::vector<std::string> texts;
    for (const SResolvedEntry& entry : SResolver(kind).collect(answers)) {
      texts.push_back(FormatIPAddress(entry.address.ipAddress(), true).c_str() +
                      (' ' + std::to_string(int(entry.kind))));
    }
    return texts;
  };
  EXPECT_THAT(collect(SSocketKind::Any), ElementsAre("10.0.0.5 2", "10.0.0.20 0", "::1 0"));
  EXPECT_THAT(collect(SSocketKind::Stream), ElementsAre("10.0.0.20 1", "::1 1"));
}

TEST(Resolver, AsksTheSystemForNames) {
  ASSERT_TRUE(SSocketSystem::DoInitialize());
  // Set up after the check, so that a failed start is not undone, but a later ASSERT that returns
  // early still stops the system.
  const primitives::ScopeExit stop(SSocketSystem::DoUninitialize);
  SResolvedEntry entry;
  ASSERT_EQ(SResolver(SSocketKind::Stream).resolveFirst("localhost", entry), SNetStatus::Success);
  EXPECT_EQ(entry.address.ipAddress(), ParseIPAddress("127.0.0.1"));
  EXPECT_EQ(SResolver(SSocketKind::Stream).resolveFirst("", entry), SNetStatus::Misuse);

  std::vector<platform::NameAnswer> answers;
  // With numericHost a name is refused rather than looked up.
  EXPECT_EQ(ResolveInternal({.host = "localhost", .numericHost = true}, answers),
            SNetStatus::AddressError);
  EXPECT_EQ(ResolveInternal({.host = "", .service = ""}, answers), SNetStatus::Misuse);
}

}  // namespace
}  // namespace KelvaneFramework::NetSDK
