/*
 * Scans from a simulated scanner through the plug-in's Lua methods and compares the pages that
 * come back with what the scanner served. Each test fills in `settings`, builds a ScanRig from
 * them, opens the source with a Lua chunk and then asks for pages, so a change to `settings` has
 * to come before the rig that it is meant for. The Pages tests repeat this for each way in kWays,
 * where Way::Acquire brings one page and the other ways bring the whole stack. The ScanTest cases
 * spell out their calls, because they check what the plug-in remembers from one call to the next:
 * the side of the sheet, the page count and whether there is paper.
 */
#include <algorithm>
#include <atomic>
#include <tuple>

#include "plugin/scan_test.h"
#include "support/color_profile.h"

namespace test {
namespace {

using simulator::ColorMode;
using simulator::Image;
using simulator::PageDesign;

using Pages = EachWay;
INSTANTIATE_TEST_SUITE_P(By, Pages, testing::ValuesIn(kWays), wayName);

// Shades that enlarging and coding hardly change, and in which any shift, turn or swap shows. The
// white corner of a bilevel page ends on a whole byte at every width that is scanned here.
Image drawRamps(const PageDesign& design) {
  Image image(design.width, design.height, design.mode);
  const size_t channels = design.mode == ColorMode::Color ? 3 : 1;
  for (size_t i = 0; i < image.bytes.size(); ++i) {
    // Positions are percentages of the line and of the height, so a design drawn at four times the
    // size gives the same picture. The enlargement test relies on this to work out its expected
    // page.
    const size_t x = i % image.bytesPerLine() * 100 / image.bytesPerLine();
    const size_t y = i / image.bytesPerLine() * 100 / image.height;
    // The largest sum in colour is 49 + 99 + 40 + 10 * number. It fits in a byte up to page 6,
    // where it is 248; from page 7 on the brightest shades can wrap round to dark ones.
    image.bytes[i] =
        uint8_t(isBilevel(design.mode) ? (x < 20 && y < 50 ? 0xFF : 0)
                                       : x / 2 + y + 20 * (i % channels) + 10 * design.number);
  }
  return image;
}

TEST_P(Pages, EqualWhatWasServedInEveryModeCodingAndOrientation) {
  const struct {
    const char* mode;
    simulator::Coding coding;
    // Only the JPEG kinds may differ from the served page, since that coding loses detail. The
    // others, JBIG included, must match byte for byte.
    double tolerance;
  } kinds[] = {
      {"TWPT_RGB", {}, 0},
      {"TWPT_RGB", {.colorPlanes = true, .blockLines = 1}, 0},
      {"TWPT_RGB", {.jpeg = simulator::JpegOptions{.quality = 98, .subsampled = false}}, 1.5},
      {"TWPT_GRAY", {.blockLines = 1000}, 0},
      {"TWPT_GRAY", {.jpeg = simulator::JpegOptions{.quality = 98}, .blockLines = 30}, 1.5},
      {"TWPT_BW", {}, 0},
      {"TWPT_BW", {.jbig = simulator::JbigOptions{}}, 0},
  };
  settings.paper = {.sheets = 2, .longEdge = true};
  for (const auto& kind : kinds) {
    for (const auto rotation : {simulator::Rotation::None, simulator::Rotation::Host}) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << &kind - kinds << ", rotation " << int(rotation));
      settings.coding = kind.coding;
      settings.model.rotation = rotation;
      ScanRig rig(settings);
      rig.open(std::string("dsm:SetPaperSource('Duplex (LongEdge)') dsm:SetResolution(100) ") +
               "dsm:SetColorMode('" + kind.mode + "')");
      rig.scan(way, "out");
      // Two sheets with two sides each make four pages.
      ASSERT_EQ(rig.pages().size(), way == Way::Acquire ? 1u : 4u);
      for (size_t i = 0; i < rig.pages().size(); ++i) {
        EXPECT_LE(difference(imageOf(*rig.pages()[i]), rig.served(i)), kind.tolerance) << i;
        EXPECT_EQ(rig.pages()[i]->Resolution(), 100);
      }
    }
  }
}

TEST_P(Pages, AreEnlargedToTheLastLineWhenTheScannerOffersLess) {
  settings.paper = {.sheets = 2, .draw = drawRamps};
  // The factor is asked divided by scanned, a whole number in each case: 400 / 100 = 4, 600 / 75 =
  // 8 and 1200 / 75 = 16. It must be kept in step with the other two, because the expected size is
  // worked out from it.
  for (const auto& [scanned, asked, factor] :
       {std::tuple{100u, 400u, 4u}, {75u, 600u, 8u}, {75u, 1200u, 16u}}) {
    settings.model.resolutions = {scanned};
    for (const char* mode : {"TWPT_RGB", "TWPT_GRAY", "TWPT_BW"}) {
      for (const uint16_t blockLines : {1, 25}) {
        SCOPED_TRACE(testing::Message() << asked << " from " << scanned << ", " << mode
                                        << " in blocks of " << blockLines);
        settings.coding.blockLines = blockLines;
        ScanRig rig(settings);
        rig.open("dsm:SetPaperSource('ADF') dsm:SetResolution(" + std::to_string(asked) +
                 ") dsm:SetColorMode('" + mode + "')");
        rig.scan(way, "out");
        ASSERT_THAT(rig.pages(), testing::Not(IsEmpty()));

        PageDesign design = rig.scanner.pages().back().design;
        design.width *= factor;
        design.height *= factor;
        const Image expected = drawRamps(design);
        const Image page = imageOf(*rig.pages().back());
        ASSERT_LE(difference(page, expected), 1);
        // The last byte lies at the end of the last line, so this looks on its own at the place
        // where an enlargement that stops short would show.
        EXPECT_NEAR(page.bytes.back(), expected.bytes.back(), 2);
        EXPECT_EQ(rig.pages().back()->Resolution(), int(asked));
      }
    }
  }
}

TEST_P(Pages, HaveTheResolutionThatWasScanned) {
  settings.model.feederResolutions = {75, 200};
  // A resolution that is not on offer gives the next higher one: 100 becomes 200, although 75 is
  // nearer. 250 lies above them all and gets the highest, and 0 gets the lowest. The page must
  // report the scanned value, not the one asked for.
  for (const auto& [asked, scanned] : {std::pair{"250", 200}, {"100", 200}, {"0", 75}}) {
    ScanRig rig(settings);
    rig.open(std::string("dsm:SetPaperSource('ADF') dsm:SetResolution(") + asked + ")");
    rig.scan(way, "out");
    expectServedPages(rig, way == Way::Acquire ? 1 : 3);
    EXPECT_EQ(rig.pages().at(0)->Resolution(), scanned);
  }
}

TEST_P(Pages, AreFilledWithWhiteOrCutToTheScanArea) {
  for (const unsigned lengthPercent : {60u, 150u}) {
    settings.paper.lengthPercent = lengthPercent;
    ScanRig rig(settings);
    rig.open(kFeeder);
    rig.scan(way);
    ASSERT_EQ(rig.pages().size(), way == Way::Acquire ? 1u : 3u);

    Image expected = rig.served(rig.pages().size() - 1);
    expected.height = 200;
    // The rows lie one after another from the top, so one resize covers both cases: it appends
    // rows of 0xFF to a short page and drops the rows past 200 of a long one.
    expected.bytes.resize(expected.height * expected.bytesPerLine(), 0xFF);
    EXPECT_EQ(difference(imageOf(*rig.pages().back()), expected), 0) << lengthPercent;
  }
}

TEST_P(Pages, OutsideTheSizeLimitsAreRefusedBeforeAnyIsRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"dsm:SetRectangle{0, 0, 1, 0.07}", "Error:##err_image_too_small##"},
      {"dsm:SetRectangle{0, 0, 1, 201} dsm:SetResolution(200)", "Error:##err_kf_no_memory##"},
  };
  for (const auto& [setup, key] : cases) {
    ScanRig rig(settings);
    rig.open(std::string(kFeeder) + setup);
    // GetNextImage spells its refusal differently from the other ways, as a plain false instead of
    // nil and -1.
    EXPECT_EQ(rig.scan(way), way == Way::GetNextImage ? "false" : "nil, -1");
    EXPECT_EQ(rig.takeErrors().at(0), key);
    // The refusal has to come before the first Read, so that no image data is fetched for a page
    // that cannot be delivered.
    EXPECT_EQ(countOf(rig, Opcode::Read), 0u);
  }
}

TEST_P(Pages, PassTheScannersColorProfileUnlessItIsDisabled) {
  // The three channels have different gammas, so mixed-up channels show. The first and the last
  // also differ from the 2.2 of the profile without the 7 in its name, so the choice of the wrong
  // file shows as well.
  constexpr std::array<double, 3> kGammas = {1.0, 2.2, 3.0};
  const InstalledProfiles profiles = {{"Kelvane Simulator.icc", profileWithGammas({2.2, 2.2, 2.2})},
                                      {"Kelvane Simulator7.icc", profileWithGammas(kGammas)}};
  settings.model.sensorVendor = 7;
  settings.paper = {.sheets = 1, .refill = true, .draw = drawRamps};
  ScanRig rig(settings);
  rig.open(kFeeder);
  EXPECT_EQ(rig.call("SetCMS('ABSOLUTE')"), "false");
  EXPECT_THAT(rig.takeCallBacks(), ElementsAre("SetCMS:FAIL - Unsupported value of PIXELTYPE"));

  for (const std::string intent : {"DISABLED", "RELATIVE"}) {
    rig.run("dsm:SetCMS('" + intent + "') dsm:ResetSession()");
    rig.scan(way);
    Image expected = rig.served(0);
    // With the profile disabled the loop does not run, and the page must equal the served bytes.
    // Otherwise each byte is converted with the gamma of its channel, which is i % 3.
    for (size_t i = 0; intent != "DISABLED" && i < expected.bytes.size(); ++i) {
      expected.bytes[i] = uint8_t(inSrgb(expected.bytes[i], kGammas[i % 3]));
    }
    ASSERT_EQ(rig.pages().size(), 1u);
    EXPECT_LE(difference(imageOf(*rig.pages()[0]), expected), 1) << intent;
    // The next round expects exactly one page again, so this round's page must go first.
    rig.releasePages();
  }
}

TEST_P(Pages, AreTurnedOnlyWhenTheyAreBacksOfDuplexSheets) {
  ScanRig rig(settings);
  // kFeeder comes after the duplex choice. If that choice still had an effect, the second page
  // would be taken for a back and turned, and would no longer equal what was served.
  rig.open(std::string("dsm:SetPaperSource('Duplex (LongEdge)') ") + kFeeder);
  rig.scan(way);
  expectServedPages(rig, way == Way::Acquire ? 1 : 3);
}

// The calls bring 1 + 1 + 3 + 1 = 6 sides. The job of three starts at side 3, a front, and ends at
// side 5, so the last GetImage gets a back. A count that started afresh with each call or transfer
// would turn the wrong sides.
TEST_F(ScanTest, SidesAreCountedFromTheStartOfTheSession) {
  settings.paper = {.sheets = 4, .longEdge = true};
  ScanRig rig(settings);
  rig.open("dsm:SetPaperSource('Duplex (LongEdge)') dsm:SetResolution(100)");
  rig.scan(Way::Acquire);
  rig.scan(Way::Acquire);
  rig.run("dsm:InitTransfer(3)");
  rig.call("GetAllImages()");
  rig.call("GetImage()");
  expectServedPages(rig, 6);
}

// Holds the scanner at the first block of the first sheet's back until the job that asks for it has
// stopped, which the job's block-processing thread tells: it ends only with the job. `stopped` says
// whether the stop came.
void holdTheBackUntilTheJobStops(ScanRig& rig, std::atomic<bool>& stopped) {
  rig.scanner.onCommand([&rig, &stopped](const simulator::Command& command) {
    if (command.opcode != Opcode::Read || command.page != 2 || command.block != 1) return;
    // takeLog hands out each line only once, so the lines of all polls are gathered here and the
    // search runs over the whole collection.
    Texts log;
    stopped = happensWithin([&] {
      const Texts more = rig.takeLog();
      log.insert(log.end(), more.begin(), more.end());
      return std::find(log.begin(), log.end(), "# threadBlockProcessing done") != log.end();
    });
  });
}

// Choosing the long edge tells the plug-in that the next page is a front, also between the two
// sides of a sheet, while the session stays open. A side that the scanner has begun counts, also
// when the job that asked for it stops before it gets there.
TEST_F(ScanTest, ChoosingTheLongEdgeAgainMakesTheNextPageAFront) {
  settings.paper = {.sheets = 2, .longEdge = true};
  settings.model.pageCount = false;  // so that the rest of the stack outlives a job of one page
  constexpr char kPick[] = "dsm:SetPaperSource('Duplex (LongEdge)') ";
  constexpr char kGetImage[] = "dsm:InitTransfer() return dsm:GetImage()";
  constexpr char kClose[] = "dsm:CloseTransfer() dsm:InitTransfer()";
  const struct {
    const char* first;  // brings the front of the first sheet
    std::string between;
    bool isFront;            // what the plug-in takes the next page for
    bool losesBack = false;  // `between` stops the job of `first` while the back comes
  } cases[] = {
      {kGetImage, kPick, true},
      {kGetImage, std::string("dsm:CloseTransfer() ") + kPick + "dsm:InitTransfer()", true},
      {kGetImage, kClose, false},
      {"dsm:InitTransfer(1) dsm:StartGetAllImages() return dsm:GetNextImage()",
       std::string(kPick) + kClose, true},
      {"dsm:InitTransfer() dsm:StartGetAllImages() return dsm:GetNextImage()", kClose, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ", " << c.between);
    ScanRig rig(settings, "Kelvane Simulator", host::LogLevel::Info);
    std::atomic<bool> stoppedWhileHeld = false;
    if (c.losesBack) holdTheBackUntilTheJobStops(rig, stoppedWhileHeld);
    rig.open(std::string(kPick) + "dsm:SetResolution(100)");
    EXPECT_EQ(rig.run(c.first), "page, 0");
    if (c.losesBack) {
      // The stop comes once the scanner has begun the back.
      ASSERT_TRUE(rig.scanner.waitForCommand([](const simulator::Command& command) {
        return command.opcode == Opcode::Read && command.page == 2;
      }));
    }
    rig.run(c.between);
    // The flag must be set exactly in the case that loses the back. There it shows that the job
    // ended while the scanner was still held, and so before the back was delivered.
    EXPECT_EQ(stoppedWhileHeld.load(), c.losesBack);
    EXPECT_EQ(rig.call("GetImage()"), "page, 0");
    EXPECT_EQ(rig.call("GetImage()"), "page, 0");
    ASSERT_EQ(rig.pages().size(), 3u);
    EXPECT_EQ(difference(imageOf(*rig.pages()[0]), rig.served(0)), 0);

    // The scanner sends the back upside down. Only a page taken for a back is turned.
    const size_t next = c.losesBack ? 2 : 1;  // among the pages that the scanner began
    for (size_t i = 0; i < 2; ++i) {
      const simulator::Image sent = rig.scanner.sentImage(rig.scanner.pages().at(next + i));
      // If the next page is taken for a front, the one after it (i == 1) is taken for a back; if
      // not, the next page itself (i == 0) is. What counts is what the plug-in believes, so the
      // real back of the first sheet stays upside down after the long edge is chosen again.
      const bool isTakenForBack = (i == 1) == c.isFront;
      EXPECT_EQ(difference(imageOf(*rig.pages()[1 + i]),
                           isTakenForBack ? simulator::turnedClockwise(sent, 2) : sent),
                0)
          << "page " << 1 + i;
    }
  }
}

TEST_F(ScanTest, AfterACancelledFrontSideComesTheBack) {
  settings.paper = {.sheets = 1, .longEdge = true};
  ScanRig rig(settings);
  rig.open("dsm:SetPaperSource('Duplex (LongEdge)') dsm:SetResolution(100) dsm:InitTransfer()");
  // The hook removes itself before it cancels. Left in place, it could cancel the second GetImage
  // at its own 25 percent too. A cancelled call answers nil and 1, where a failed one answers nil
  // and -1.
  rig.run("function hook(text) if text == 'GetImage:%25' then hook = nil host.cancel() end end");
  EXPECT_EQ(rig.call("GetImage()"), "nil, 1");
  EXPECT_EQ(rig.call("GetImage()"), "page, 0");
  expectServedPages(rig, 1, 1);
}

TEST_F(ScanTest, ANewStackStartsWithAFrontSide) {
  settings.paper = {.sheets = 1, .longEdge = true};
  ScanRig rig(settings);
  rig.open("dsm:SetPaperSource('Duplex (LongEdge)') dsm:SetResolution(100) dsm:InitTransfer()");
  // The scanner leaves out the only sheet's back.
  rig.scanner.inject(simulator::State::NoDocument, {.opcode = Opcode::ObjectPosition, .page = 2});
  EXPECT_EQ(rig.call("GetAllImages()"), "{page}, 0");
  rig.scanner.loadFeeder(1);
  // One page came from the first stack and two come from the second. If the missing back were
  // still awaited, the new front would be taken for it and turned.
  rig.call("GetAllImages()");
  expectServedPages(rig, 3);
}

TEST_F(ScanTest, ThePageCountEndsATransferAndReachesTheScannerIfItFits) {
  settings.paper.refill = true;
  // Only 2 reaches the scanner; the others are sent as 0. Cut down to fewer bits they would look
  // valid: 300 becomes 44 in 8 bits, and 2^32 + 2 becomes 2 in 32 bits.
  for (const auto& [count, sent] :
       {std::pair{"2", 2u}, {"300", 0u}, {"2^32 + 2", 0u}, {"-1", 0u}}) {
    ScanRig rig(settings);
    rig.open(std::string(kFeeder) + "dsm:InitTransfer(" + count + ")");
    rig.call("GetAllImages()");
    EXPECT_EQ(rig.scanner.pages().at(0).window.pageCount, sent) << count;
    expectServedPages(rig, sent == 2 ? 2 : 3);
  }

  settings.model.pageCount = false;
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer(1)");
  EXPECT_EQ(rig.call("GetAllImages()"), "{page}, 0");
  // After the job of one page, a single GetImage still brings a page. The call after that fails
  // without sending the scanner a command and without reporting an error.
  EXPECT_EQ(rig.call("GetImage()"), "page, 0");
  const size_t commands = rig.scanner.commands().size();
  EXPECT_EQ(rig.call("GetImage()"), "nil, -1");
  EXPECT_EQ(rig.scanner.commands().size(), commands);
  EXPECT_THAT(rig.takeErrors(), IsEmpty());
}

TEST_F(ScanTest, IsPaperInADFAsksOnceForEachPageAndForgetsWithTheSession) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer()");
  rig.call("GetImage()");
  EXPECT_EQ(rig.run("return dsm:IsPaperInADF(), dsm:IsPaperInADF(), dsm:GetImage()"),
            "true, true, page, 0");
  // The first GetImage asks once. The two IsPaperInADF calls and the GetImage after them share one
  // more question, because the answer is kept until a page uses it up.
  EXPECT_EQ(countOf(rig, Opcode::ObjectPosition), 2u);

  EXPECT_EQ(rig.run("return dsm:IsPaperInADF(), dsm:GetAllImages(), dsm:IsPaperInADF()"),
            "true, {page}, false");
  rig.scanner.loadFeeder(2);
  // The last answer was false, and the feeder has been loaded since. Closing the transfer must
  // drop that answer, or the final IsPaperInADF would not see the new sheets.
  EXPECT_EQ(rig.run("return dsm:CloseTransfer(), dsm:Acquire(), dsm:IsPaperInADF()"),
            "true, page, true");
  expectServedPages(rig, 4);
}

}  // namespace
}  // namespace test
