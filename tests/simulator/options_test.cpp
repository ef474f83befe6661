/*
 * Checks how the simulator's command line becomes an Options value: compound values, the default
 * for duplex backs, and the errors. Each test goes through parse(), so no process is started.
 */
#include "simulator/kfsim/options.h"

#include <gmock/gmock.h>

namespace simulator {
namespace {

using namespace testing;

Options parse(const std::vector<const char*>& arguments) { return parseOptions(arguments); }

TEST(Kfsim, ReadsValuesThatHaveSeveralParts) {
  const Options options =
      parse({"--size", "8.5x11", "--resolutions", "100,300", "--login", "bo:a:b", "--fault",
             "cut,at=read-image,page=3,block=2,times=4,bytes=9"});
  const Settings& settings = options.settings;
  // Sizes are kept in 1/1200 inch: 8.5 * 1200 is 10200 and 11 * 1200 is 13200.
  EXPECT_EQ(settings.model.width, 10200u);
  EXPECT_EQ(settings.model.feederLength, 13200u);
  EXPECT_THAT(settings.model.resolutions, ElementsAre(100, 300));
  // The login is split at its first colon, so a password may contain colons.
  EXPECT_EQ(settings.security.account.value().password, "a:b");
  ASSERT_EQ(options.faults.size(), 1u);
  EXPECT_EQ(std::get<fault::Cut>(options.faults[0].first).afterBytes, 9u);
  // The byte count belongs to the fault itself, the other keys to the trigger that is stored
  // beside it. The first field stays 0 because no command number was given.
  EXPECT_THAT(options.faults[0].second, FieldsAre(0, Opcode::ReadImage, 3, 2, 4));
}

// Without an option the backs suit a host that is set to long-edge duplex.
TEST(Kfsim, SendsBacksForLongEdgeDuplexUnlessToldShortEdge) {
  EXPECT_TRUE(parse({}).settings.paper.longEdge);
  EXPECT_TRUE(parse({"--long-edge"}).settings.paper.longEdge);
  EXPECT_FALSE(parse({"--short-edge"}).settings.paper.longEdge);
}

TEST(Kfsim, NamesTheOptionThatItDoesNotUnderstand) {
  const std::vector<const char*> cases[] = {
      {"--colour"},           {"--sheets"},       {"--sheets", "-1"},
      {"--size", "8.5"},      {"--pace", "0"},    {"--resolutions", "123"},
      {"--resolutions", ""},  {"--quality", "0"}, {"--quality", "101"},
      {"--block-lines", "0"}, {"--iv", "00"},     {"--fault", "jam,at=noon"},
  };
  for (const auto& arguments : cases) {
    // The message must contain the option's own name, which is the first argument of each case.
    EXPECT_THAT([&] { parse(arguments); },
                ThrowsMessage<std::invalid_argument>(HasSubstr(arguments[0])));
  }
}

}  // namespace
}  // namespace simulator
