/*
 * Checks write_JPEG_file by reading back the bytes it leaves on disk, and by what the plugin host
 * records as log, errors and callbacks. Expected header bytes are searched for in a hex dump of
 * the file. Where a row could stay locked, the test keeps the bitmap and grows it by one line
 * after the write, and that growth must succeed.
 */
#include "plugin/page/jpeg_writer.h"

#include <gmock/gmock.h>

#include "plugin/page/bitmap.h"
#include "plugin/rig/plugin_host.h"
#include "support/bytes.h"
#include "support/temp_folder.h"
#include "support/test_clock.h"

namespace plugin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

Bitmap whiteBitmap(Size size, ImageFormat format) {
  Bitmap bitmap = makeBitmap(size, format, 150, Keeping::Temporary);
  fillWhite(*bitmap, 0, "test");
  return bitmap;
}

struct JpegWriter : testing::Test {
  std::string writtenInHex() const { return test::toHex(test::bytesOf(test::readFile(path))); }

  test::TestClock clock;
  test::PluginHost host{host::LogLevel::Info};
  test::TempFolder folder;
  // Has to stay below folder, since members are initialised in the order of their declaration and
  // this one is built from it.
  const std::string path = (folder / "a.jpg").string();
};

TEST_F(JpegWriter, WritesBaselineFilesOfQuality90WithTheBitmapsResolution) {
  ASSERT_TRUE(write_JPEG_file(path, *whiteBitmap({20, 17}, ImageFormat::Rgb24)));
  EXPECT_THAT(writtenInHex(), HasSubstr("4a4649460001010100960096"));  // JFIF, 150 by 150 dpi
  EXPECT_THAT(writtenInHex(), HasSubstr("ffdb004300030202030202030303030403"));
  // The frame header has the height before the width: 17 lines of 20 pixels appear as 0011 and
  // 0014.
  EXPECT_THAT(writtenInHex(), HasSubstr("ffc00011080011001403012200021101031101"));
  EXPECT_THAT(writtenInHex(), testing::EndsWith("ffd9"));

  // Goes to the same path, so the dump read next must show the new file and not the colour one.
  ASSERT_TRUE(write_JPEG_file(path, *whiteBitmap({20, 1}, ImageFormat::Gray8)));
  EXPECT_THAT(writtenInHex(), HasSubstr("ffc0000b080001001401"));
}

TEST_F(JpegWriter, WritesALargeBitmapToItsEndAndLeavesNoRowLocked) {
  const Bitmap large = whiteBitmap({1024, 2048}, ImageFormat::Gray8);
  ASSERT_TRUE(write_JPEG_file(path, *large));
  EXPECT_THAT(writtenInHex(), testing::EndsWith("ffd9"));
  EXPECT_TRUE(large->IncreaseInBottom(1));
}

TEST_F(JpegWriter, RefusesOtherBitmapsWithoutAFile) {
  EXPECT_FALSE(write_JPEG_file(path, *whiteBitmap({16, 16}, ImageFormat::BlackWhite1)));
  EXPECT_FALSE(write_JPEG_file(path, *whiteBitmap({16, 0}, ImageFormat::Rgb24)));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(JpegWriter, OnlyLogsAFileThatCannotBeOpened) {
  const std::string nowhere = (folder / "missing" / "a.jpg").string();
  EXPECT_FALSE(write_JPEG_file(nowhere, *whiteBitmap({8, 8}, ImageFormat::Gray8)));
  EXPECT_THAT(host.takeLog(), Contains("can't open file :  \"" + nowhere + "\""));
  EXPECT_THAT(host.takeErrors(), IsEmpty());
}

TEST_F(JpegWriter, AnErrorOfTheLibraryWritesItsKeyAndLeavesNoRowLocked) {
  // JPEG stores the width in 16 bits, at most 65535, so 70000 makes the library itself give up.
  const Bitmap tooWide = whiteBitmap({70000, 50}, ImageFormat::Gray8);
  EXPECT_FALSE(write_JPEG_file(path, *tooWide));
  EXPECT_THAT(host.takeErrors(), ElementsAre("Error:##err_unsupported_jpeg_file##"));
  EXPECT_TRUE(tooWide->IncreaseInBottom(1));
}

TEST_F(JpegWriter, ReportsItsProgressAndStopsAtACancel) {
  // The cancel comes from inside the callback for 15. The range goes on to 50, so the expected
  // list ending at 15 shows that no later step was reported.
  host.run("function hook(text) if text == 'Save:%15' then host.cancel() end end");
  ProgressRange range = {.L = host.lua(), .text = "Save", .low = 0, .high = 50};
  EXPECT_FALSE(write_JPEG_file(path, *whiteBitmap({8, 100}, ImageFormat::Gray8), &range));
  EXPECT_THAT(host.takeCallBacks(), ElementsAre("Save:%5", "Save:%10", "Save:%15"));
}

}  // namespace
}  // namespace plugin
