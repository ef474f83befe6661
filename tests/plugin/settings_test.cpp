/*
 * Checks how script values become scan parameters, how a scanner's capabilities are listed by
 * name, and how its record in the system settings is read. The Settings tests call setters on one
 * ScanSettings and look at the parameters, and where a value is refused also at the recorded error
 * text. The record tests install a key of their own and read it back through the plug-in's
 * functions.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "platform/process.h"
#include "plugin/rig/recorded_output.h"
#include "plugin/source/scan_settings.h"
#include "plugin/source/scanner_record.h"
#include "support/system_settings.h"
#include "support/test_clock.h"

namespace plugin {
namespace {

using test::Texts;
using testing::ElementsAre;

Texts textsOf(const std::vector<const char*>& names) { return {names.begin(), names.end()}; }

// The clock and the recorder come before `settings`, so they are in place when it is built and
// outlive it. `scan` is a reference and shows each setter's effect at once.
struct Settings : testing::Test {
  test::TestClock clock;
  test::RecordedOutput output;
  ScanSettings settings;
  const QTRXScanParameters& scan = settings.m_scanParameters;
};

TEST_F(Settings, TheScanResolutionIsTheOneAskedForOrTheBestBelow) {
  // The set includes pairs with unequal sides. A request for 300 gets 300 by 600, but 450 falls to
  // 200 by 200, and 0, with nothing below it, gets the lowest.
  const QTRXResolutionSet offered = 0x2 | 0x8 | 0x20 | 0x80 | 0x100;
  const std::pair<uint32_t, DotsPerInch> cases[] = {
      {600, {600, 600}}, {250, {200, 200}},   {300, {300, 600}},   {0, {100, 100}},
      {450, {200, 200}}, {1200, {600, 1200}}, {4800, {600, 1200}},
  };
  for (const auto& [dpi, scanned] : cases) {
    settings.SetResolution(dpi, offered);
    EXPECT_EQ((DotsPerInch{scan.xResolution, scan.yResolution}), scanned) << dpi;
    EXPECT_EQ(settings.m_requestedDpi, dpi);
  }
}

TEST_F(Settings, ARectangleIsPackedToHundredthsOrRefusedWhole) {
  EXPECT_TRUE(settings.SetRectangle(0, 200, 8, 300));
  // The arguments are left, top, right and bottom: the width is 11.496 - 2.996 = 8.5, packed as
  // {8, 50}, and the height 12.19 - 0.5 = 11.69. The left edge rounds to {2, 100}, with no carry
  // to {3, 0}.
  ASSERT_TRUE(settings.SetRectangle(2.996, 0.5, 11.496, 12.19));
  EXPECT_FALSE(settings.SetRectangle(2, 0, 2, 11));
  EXPECT_FALSE(settings.SetRectangle(0, 0, 8, NAN));
  EXPECT_THAT(output.takeErrors(),
              ElementsAre("Error:##err_bad_argumrnt## \"bad scan rectangle width\"",
                          "Error:##err_bad_argumrnt## \"bad scan rectangle height\""));
  EXPECT_FALSE(settings.SetRectangle(-1, 0, 8, 11));
  EXPECT_FALSE(settings.SetRectangle(0, 0, 256.5, 11));
  EXPECT_FALSE(settings.SetRectangle(0, 0, 8, INFINITY));

  // Read after all the refusals, so a refused call that had stored even one side would show here.
  EXPECT_EQ((std::array{scan.areaX, scan.areaY, scan.areaWidth, scan.areaHeight}),
            (std::array<QTRXInches, 4>{{{2, 100}, {0, 50}, {8, 50}, {11, 69}}}));
}

TEST_F(Settings, PlainDuplexKeepsTheEdgeAndUnknownSourcesChangeNothing) {
  // The steps build on each other: the long edge chosen in the third outlasts "ADF" and comes back
  // with plain "Duplex". Names are matched by case, so "duplex" is the one that is refused.
  const std::pair<const char*, const char*> steps[] = {
      {"AUTO", "Auto"},
      {"Duplex", "Duplex (ShortEdge)"},
      {"Duplex (LongEdge)", "Duplex (LongEdge)"},
      {"ADF", "ADF"},
      {"duplex", "ADF"},
      {"Duplex", "Duplex (LongEdge)"},
      {"Duplex (ShortEdge)", "Duplex (ShortEdge)"},
  };
  for (const auto& [set, read] : steps) {
    settings.SetPaperSource(set);
    EXPECT_STREQ(settings.PaperSourceName(), read) << set;
  }
  EXPECT_THAT(output.takeErrors(),
              ElementsAre("Error:##err_bad_argumrnt## \"Unknown the paper source\""));
}

TEST(Offers, AreListedByTheNamesThatScriptsSet) {
  // The bits of 25 are 1, 8 and 16, yet four names come out, since duplex is listed once for each
  // edge. The three bits of 13 give only two names.
  QTRXCapabilities scanner = {.imageModes = 6, .docSources = 25, .accountingModes = 13};
  EXPECT_THAT(textsOf(GetColorModes(scanner)), ElementsAre("TWPT_BW", "TWPT_GRAY"));
  EXPECT_THAT(textsOf(GetPaperSources(scanner)),
              ElementsAre("Flat", "ADF", "Duplex (ShortEdge)", "Duplex (LongEdge)"));
  EXPECT_THAT(textsOf(GetAccountingModes(scanner)), ElementsAre("ACCOUNTING", "PINCODE_PASSWORD"));

  scanner = {.imageModes = 11, .docSources = 40};
  EXPECT_THAT(textsOf(GetColorModes(scanner)), ElementsAre("TWPT_BW", "TWPT_RGB"));
  EXPECT_THAT(textsOf(GetPaperSources(scanner)), ElementsAre("ADF"));
}

// The process id keeps test processes that run at once out of each other's keys.
std::string ownKeyPath() { return "Software\\kf tests " + std::to_string(platform::processId()); }

TEST(ScannerRecord, NamesTheMutexAfterTheValuesOfItsKindOfConnection) {
  test::InstalledKey::Values values = {
      {"Address", "fe80::1"}, {"VID", 7u}, {"PID", 42u}, {"MDL", "M:1"}};
  const auto mutexName = [&] {
    // The temporary key lives until the end of the full expression, so the record is read while it
    // is still installed.
    return readConnection(test::InstalledKey(ownKeyPath(), values).path())->mutexName();
  };
  // Without a ConnectionType none of the four values shows. Type 0 joins VID, PID and model, 7, 42
  // and "M-1"; type 2 uses the address. Colons become dashes in both.
  EXPECT_EQ(mutexName(), "RVQ00");
  values["ConnectionType"] = 0u;
  EXPECT_EQ(mutexName(), "RVQ742M-1");
  values["ConnectionType"] = 2u;
  EXPECT_EQ(mutexName(), "RVQfe80--100");
}

TEST(ScannerRecord, IsListedByItsModelWhenItsNameIsEmpty) {
  const test::InstalledKey key(
      ownKeyPath(), {{"SystemDeviceName", ""}, {"MDL", "Model"}, {"MFG", std::string(40, 'k')}});
  EXPECT_EQ(GetSources(key.path())->name, "Model");
  // The 40 letters installed come back cut to 33.
  EXPECT_EQ(GetSources(key.path())->manufacturer, std::string(33, 'k'));
}

}  // namespace
}  // namespace plugin
