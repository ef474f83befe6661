/*
 * Checks how the platform layer reads registry keys, ini files and the local time. Each test puts
 * known data in place itself, such as a temporary key, a file in a temporary folder or a fixed
 * instant, and then compares what comes back.
 */
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/system_settings.h"

namespace platform {
namespace {

TEST(Registry, GivesTheTextsAndNumbersOfAKey) {
  // The process id in the name keeps test runs that overlap from sharing a key.
  const test::InstalledKey installed("Software\\kf test " + std::to_string(processId()),
                                     {{"Name", "Office = scanner"},
                                      {"Empty", ""},
                                      {"FourBytes", "abc"},
                                      {"Large", 4'000'000'000u},
                                      {"Zero", 0u}});
  EXPECT_FALSE(RegistryKey::open(installed.path() + "\\below"));
  const auto key = RegistryKey::open(installed.path());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->text("NAME"), "Office = scanner");
  EXPECT_EQ(key->text("Empty"), "");
  EXPECT_EQ(key->text("Missing"), std::nullopt);
  EXPECT_EQ(key->number("Large"), 4'000'000'000u);
  EXPECT_EQ(key->number("Zero"), 0u);
  // With its terminator "abc" takes four bytes, as many as a 32-bit number, so a check of the size
  // alone would take it for one.
  for (const char* name : {"Missing", "Name", "Empty", "FourBytes"}) {
    EXPECT_FALSE(key->number(name)) << name;
  }
}

TEST(IniFile, ReadsIntegersAsWindowsDoes) {
  const test::TempFolder folder;
  const std::string path = (folder / "Debug.cfg").string();
  test::writeFile(path,
                  "[Other]\r\nElsewhere=1\r\n[Modules]\r\n;Comment=1\r\n Spaced = 3 \r\n"
                  "Negative=-2\r\nHex=0x10\r\nTrailed=12 apples\r\nWord=on\r\nEmpty=\r\nLast=5");
  constexpr int kFallback = 99;
  // Case does not matter in section or key, nor do blanks around key and value. Text without a
  // leading number gives 0, while an empty value, a comment or a key of another section gives the
  // fallback.
  const std::pair<const char*, int> cases[] = {{"spaced", 3},
                                               {"Negative", -2},
                                               {"Hex", 16},
                                               {"Trailed", 12},
                                               {"Word", 0},
                                               {"Last", 5},
                                               {"Empty", kFallback},
                                               {"Comment", kFallback},
                                               {"Elsewhere", kFallback}};
  for (const auto& [key, value] : cases) {
    EXPECT_EQ(readIniInteger(path, "MODULES", key, kFallback), value) << key;
  }
  EXPECT_EQ(readIniInteger(path + "-missing", "Modules", "Hex", kFallback), kFallback);
}

TEST(LocalTime, ShowsTheSameDayOrTheNextInEveryZone) {
  using namespace std::chrono;
  // The instant is 12:00:07.089 UTC, so zones from UTC+12 on are already at 11 March. Hour and
  // minute depend on the zone and are left out.
  const LocalTime time = toLocalTime(sys_days(2024y / March / 10) + 12h + 7s + 89ms);
  EXPECT_EQ(std::tuple(time.year, time.month, time.second, time.millisecond),
            std::tuple(2024u, 3u, 7u, 89u));
  EXPECT_TRUE(time.day == 10 || time.day == 11) << time.day;
}

}  // namespace
}  // namespace platform
