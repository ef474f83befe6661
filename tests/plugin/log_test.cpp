/*
 * Compares the log records of a scan with fixed lists, for a single page and for a job whose
 * threads log side by side. The simulated scanner and the settings are picked so that one block
 * passes through decoding, inversion and enlargement, and each of these steps leaves its records.
 * The single page is compared with the whole log, the job with one list per thread or stage.
 */
#include "plugin/scan_test.h"

namespace test {
namespace {

// Of one page that is one block, which has to be decoded, inverted and enlarged.
struct Log : ScanTest {
  // Offering nothing but 100 dots per inch makes a request for 200 an enlargement by 2. Blocks of
  // up to 1000 lines hold the page's 200 lines at once, so the records of a block are expected
  // once per page.
  static simulator::Settings oneBlock(simulator::Settings scanner) {
    scanner.model.resolutions = {100};
    scanner.coding = {.jbig = simulator::JbigOptions{}, .blockLines = 1000};
    return scanner;
  }

  Log() {
    rig.open(
        "dsm:SetColorMode('TWPT_BW') dsm:SetPaperSource('Duplex (LongEdge)') "
        "dsm:SetResolution(200)");
  }

  // Other threads write in between, so only the records that `own` has are looked at.
  static void expectInOrder(const Texts& log, const Texts& own) {
    // Keeps the log's order and drops records that `own` lacks. Resizing then cuts off repeats
    // from later pages, and fills up with empty texts if records are missing, so that the
    // comparison fails instead of reading past the end.
    Texts found;
    for (const std::string& record : log) {
      if (std::find(own.begin(), own.end(), record) != own.end()) found.push_back(record);
    }
    found.resize(own.size());
    EXPECT_EQ(found, own);
  }

  // Built before the constructor's body runs, which already opens the source on it.
  ScanRig rig{oneBlock(settings), "Kelvane Simulator", host::LogLevel::Debug};
};

TEST_F(Log, OfASinglePageNamesOnlyItsWorkers) {
  rig.run("dsm:InitTransfer() dsm:GetImage(out)");
  // Compares the start of the record and leaves open what follows.
  const auto address = testing::StartsWith("pushBitmap");
  // The whole log has to match, so a record added anywhere in this path breaks the test. The
  // numbers hang together: 2.00 inches at 100 dots per inch are 200 lines, and doubling 160 by 200
  // gives 320 by 400.
  EXPECT_THAT(rig.takeLog(),
              ElementsAre("-- InitTransfer Length:2.00", "-- dwHeight:200", "Block Processing",
                          "Image Processing", "Preview 100%", "ScanImage(..) return:0", address,
                          address, "pushBitmap image w,h: 320 400"));
}

TEST_F(Log, OfAJobHasEveryStepOfEachThread) {
  // The first page comes through whole and the second fails while it is read, hence a second start
  // of scanning that ends in FAIL.
  rig.scanner.inject(simulator::State::Jam, {.opcode = Opcode::Read, .page = 2});
  EXPECT_EQ(rig.scan(Way::GetNextImage, "out"), "nil, -1");
  const Texts log = rig.takeLog();
  expectInOrder(log,
                {"# threadScan start", "- The page scanning start", "-- getImageBlock start",
                 "-- getImageBlock done", "- The page scanning done", "-- queryNextPage start",
                 "-- queryNextPage done", "- The page scanning start", "-- getImageBlock start",
                 "-- getImageBlock done", "session->getImageBlock unsucceess",
                 "session->getImageBlock FAIL", "# threadScan done"});
  expectInOrder(log, {"# threadBlockProcessing start", "- The page processing start",
                      "-- QTRXImageBlock::Decompress start", "-- QTRXImageBlock::Decompress done",
                      "block w:160, h:200", "-- CopyScannedBlockToRS start",
                      "-- CopyScannedBlockToRS done", "scannedBlock w:160, h:200",
                      "-- SwapBW start", "-- SwapBW done", "-- CreateResized start",
                      "scBlock->Width():160 scBlock->Height():200 dwXFactor:2 dwYFactor:2",
                      "-- CreateResized done", "-- add the block to the result image start",
                      "-- add the block to the result image done"});
  expectInOrder(log, {"-- CreateRotated for IsDuplexLongEdgeSecondPage start",
                      "-- CreateRotated for IsDuplexLongEdgeSecondPage done",
                      "- The page processing done", "# threadBlockProcessing done"});
  expectInOrder(log, {"# threadPreview start", "-- CreateResized for preview start",
                      "-- CreateResized for preview done", "-- write_JPEG_file for preview start",
                      "-- write_JPEG_file for preview done", "# threadPreview done"});
}

}  // namespace
}  // namespace test
