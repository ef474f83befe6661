/*
 * Checks the preview files and the progress texts that the plug-in produces while it scans. The
 * Previews fixture serves pages whose picture tells their number and which way up they are, so one
 * decoded file shows whether the right page was written, at the right size and upright. Most tests
 * open a rig, make a call with `out` as the preview target, and then compare the CallBack texts,
 * the names in the preview directory and the picture itself. The later tests look at jobs that
 * scan ahead of their caller, and at files that vanish or cannot be written.
 */
#include "codec/libjpeg_peer.h"
#include "plugin/scan_test.h"
#include "support/bytes.h"
#include "support/wait.h"

namespace test {
namespace {

using simulator::ColorMode;
using simulator::Image;
using testing::UnorderedElementsAreArray;

// Black in its upper left quarter, and elsewhere a grey that tells the page's number.
Image drawCorner(const simulator::PageDesign& design) {
  // The greys are 60, 120, 180 and 240 for pages 1 to 4. A fifth page would wrap round to 44, so
  // stacks with this drawing should stay within four pages.
  Image image(design.width, design.height, design.mode);
  for (size_t i = 0; i < image.bytes.size(); ++i) {
    const bool inCorner =
        i < image.bytes.size() / 2 && i % image.bytesPerLine() < image.bytesPerLine() / 2;
    image.bytes[i] = uint8_t(inCorner ? 0 : 60 * design.number);
  }
  return image;
}

struct Previews : ScanTest {
  Previews() {
    settings.model.width = 1200;
    settings.paper = {.sheets = 2, .draw = drawCorner};
  }

  // The file is a preview of this size, the right way up, of the page of this number.
  static void expectFile(const ScanRig& rig, const char* name, uint32_t width, uint32_t height,
                         unsigned number) {
    Image file(width, height, ColorMode::Color);
    // The picture is drawn afresh at the preview's own size and not scaled down from the page,
    // which works because drawCorner uses only proportions.
    decodeWithLibjpeg(bytesOf(readFile(rig.previews / name)), file.bytes);
    EXPECT_LE(difference(file, drawCorner({width, height, ColorMode::Color, number})), 3) << name;
  }

  // Each step of a page of eight blocks, between the two texts.
  static Texts steps(const std::string& before, const std::string& after = "") {
    Texts texts;
    // The percentages are cut, not rounded: three blocks of eight are 37.5 percent and are
    // reported as 37.
    for (const char* percent : {"12", "25", "37", "50", "62", "75", "87", "100"}) {
      texts.push_back(before + percent + after);
    }
    return texts;
  }

  static Texts joined(std::initializer_list<Texts> lists) {
    Texts all;
    for (const Texts& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
  }
};

TEST_F(Previews, OfASinglePageGrowStepByStepAtTheSizeAskedFor) {
  ScanRig rig(settings);
  rig.open(kFeeder);
  rig.call("Acquire(out, 20, 40)");
  EXPECT_EQ(rig.takeCallBacks(), joined({{"Acquire:%0"}, steps("Acquire:%"), {"Acquire:OK"}}));
  EXPECT_THAT(rig.previewFiles(), UnorderedElementsAreArray(steps("prev_", ".jpg")));
  expectFile(rig, "prev_100.jpg", 20, 40, 1);

  // With a negative width the height of 40 is not used either, and the preview gets its default
  // size of 64 by 128.
  rig.call("Acquire(out, -20, 40)");
  expectFile(rig, "prev_100.jpg", 64, 128, 2);
}

TEST_F(Previews, AreSkippedUntilTheProgressHasMovedByMoreThanTenPoints) {
  settings.coding.blockLines = 10;
  ScanRig rig(settings);
  rig.open(kFeeder);
  rig.call("Acquire()");
  // Ten lines of a 200-line page are 5 points. After 10, the steps at 15 and 20 are not more than
  // ten points ahead and are skipped, so 25 comes next. The first report after 0 already comes at
  // 10.
  EXPECT_THAT(rig.takeCallBacks(),
              ElementsAre("Acquire:%0", "Acquire:%10", "Acquire:%25", "Acquire:%40", "Acquire:%55",
                          "Acquire:%70", "Acquire:%85", "Acquire:%100", "Acquire:OK"));
}

TEST_F(Previews, OfAllPagesAreNamedAfterTheirPageAndAttachedToIt) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer()");
  ASSERT_EQ(rig.call("GetAllImages(out)"), "{page, page}, 0");
  // Names and texts count the pages of a job from 0, while the drawing counts from 1, so prev_1
  // shows page number 2.
  EXPECT_EQ(rig.takeCallBacks(),
            joined({steps("GetAllImages:%0_"), steps("GetAllImages:%1_"), {"GetAllImages:OK"}}));
  EXPECT_THAT(
      rig.previewFiles(),
      UnorderedElementsAreArray(joined({steps("prev_0_", ".jpg"), steps("prev_1_", ".jpg")})));
  expectFile(rig, "prev_1_100.jpg", 64, 128, 2);
  EXPECT_LE(
      difference(imageOf(*rig.pages()[1]->Preview()), drawCorner({64, 128, ColorMode::Color, 2})),
      3);
}

TEST_F(Previews, OfAPageOnItsSideAreShownOnlyUpright) {
  settings.model.rotation = simulator::Rotation::Host;
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer()");
  rig.call("GetImage(out, 20, 40)");
  rig.call("GetAllImages(out)");
  // The plug-in has to turn these pages itself, so no step before the last is reported. The sizes
  // below come out with their sides swapped: 20 by 40 becomes 40 by 20, and the default becomes
  // 128 by 64.
  EXPECT_THAT(rig.takeCallBacks(), ElementsAre("GetImage:%0", "GetImage:%100", "GetImage:OK",
                                               "GetAllImages:%0_100", "GetAllImages:OK"));
  EXPECT_THAT(rig.previewFiles(), ElementsAre("prev_0_100.jpg", "prev_100.jpg"));
  expectFile(rig, "prev_100.jpg", 40, 20, 1);
  expectFile(rig, "prev_0_100.jpg", 128, 64, 2);
  EXPECT_EQ(rig.pages().at(1)->Preview()->Height(), 64u);
}

TEST_F(Previews, OfAJobShowAllOfABlockThatRunsPastThePage) {
  settings.paper.lengthPercent = 150;
  settings.coding.blockLines = 1000;
  ScanRig rig(settings);
  rig.open(kFeeder);
  rig.scan(Way::GetAllImages, "out");
  EXPECT_EQ(rig.pages().at(0)->Height(), 200u);
  // The page is cut to 200 lines, but the preview covers all 300 that the block holds: 128 * 300 /
  // 200 = 192.
  expectFile(rig, "prev_0_100.jpg", 64, 192, 1);
}

// However a call and its page's last block meet, the caller is told once and finds the right file.
TEST_F(Previews, OfTheNextPageAreInPlaceWhenItIsHandedOver) {
  settings.paper = {.sheets = 4, .refill = true, .draw = drawCorner};
  ScanRig rig(settings);
  for (int round = 0; round < 10; ++round) {
    rig.open(std::string(kFeeder) + "dsm:InitTransfer() dsm:StartGetAllImages(out)");
    for (unsigned number = 1; number <= 4; ++number) {
      ASSERT_EQ(rig.call("GetNextImage()"), "page, 0");
      const Texts texts = rig.takeCallBacks();
      const Texts all = joined({steps("GetNextImage:%"), {"GetNextImage:OK"}});
      // Steps that were over before the call are not reported, so the texts are some tail of the
      // full list, with at least the last step and the OK. The upper bound also keeps the
      // subtraction below within the list.
      ASSERT_GE(texts.size(), 2u);
      ASSERT_LE(texts.size(), all.size());
      EXPECT_EQ(texts, Texts(all.end() - texts.size(), all.end()));
      expectFile(rig, "prev_100.jpg", 64, 128, number);
    }
    // Lua cuts a call that is not last in a list to its first value, so only the second call shows
    // its 0.
    EXPECT_EQ(rig.run("return dsm:GetNextImage(), dsm:GetNextImage()"), "nil, nil, 0");
    rig.call("CloseSource()");
  }
}

TEST_F(Previews, ThatWereParkedAndAreGoneEndTheJob) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer() dsm:StartGetAllImages(out)");
  // The job scans ahead and keeps finished previews under names with a leading `__` until their
  // page is asked for.
  ASSERT_TRUE(eventually([&] { return rig.previewFiles().size() >= 2; }, "2 parked previews"));
  EXPECT_THAT(rig.previewFiles(), ElementsAre("__prev_0_100.jpg", "__prev_1_100.jpg"));

  std::filesystem::remove(rig.previews / "__prev_0_100.jpg");
  EXPECT_EQ(rig.call("GetNextImage()"), "nil, -1");
  EXPECT_THAT(rig.takeCallBacks(), ElementsAre("GetNextImage:Error 2", "GetNextImage:FAIL"));
  EXPECT_THAT(rig.takeErrors(), ElementsAre("Error:##err_kf_unknown_error##"));
}

TEST_F(Previews, OnAFullDiskCostASinglePageItsReportButEndAJob) {
  ScanRig rig(settings);
  // A link to /dev/full opens normally and fails on writing, as a full disk does. The first name
  // is used only by single pages and the second only by jobs, so each link strikes one of the two
  // calls.
  std::filesystem::create_symlink("/dev/full", rig.previews / "prev_100.jpg");
  std::filesystem::create_symlink("/dev/full", rig.previews / "prev_0_25.jpg");
  const char* const diskFull = "Error:##err_write_file## \"No space left on device\"";
  rig.open(kFeeder);

  EXPECT_EQ(rig.call("Acquire(out)"), "page, 0");
  EXPECT_THAT(rig.takeCallBacks(), testing::Not(testing::Contains("Acquire:%100")));
  EXPECT_THAT(rig.takeErrors(), ElementsAre(diskFull));

  EXPECT_EQ(rig.scan(Way::GetAllImages, "out"), "nil, -1");
  EXPECT_THAT(rig.takeErrors(), ElementsAre(diskFull, "Error:##err_kf_unknown_error##"));
}

}  // namespace
}  // namespace test
