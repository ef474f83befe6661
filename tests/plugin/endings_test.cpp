/*
 * Runs scans from Lua scripts against a simulated scanner and checks how they end: by a fault, an
 * empty feeder, a cancel, or a script that closes or calls something in between. The Endings tests
 * run once for each way of fetching pages, the others choose their calls themselves. A test places
 * faults and hooks on the rig's scanner, scans, and compares the returned text, the reported
 * errors and the pages served. In that text a last value of 0 stands for success, 1 for a cancel
 * and -1 for an error. Many tests then scan again, to show that the ending left nothing behind.
 */
#include <lua.hpp>

#include "host/engine.h"
#include "plugin/scan_test.h"
#include "support/process_usage.h"
#include "support/wait.h"

namespace test {
namespace {

using simulator::State;
using simulator::Status;
using testing::AnyOf;
using testing::Contains;
namespace fault = simulator::fault;

struct Endings : EachWay {
  // Acquire has only one page to go wrong in. The others have one behind them by then.
  const unsigned badPage = way == Way::Acquire ? 1 : 2;

  // The host gets a whole new stack, after it has opened the source again.
  void expectNextScanToWork(ScanRig& rig) {
    // A hook left over from the test would act in the next scan too, so it goes before the source
    // is closed.
    rig.run("hook = nil dsm:CloseSource()");
    // A fault that was injected for all times would hit the new scan as well.
    rig.scanner.clearFaults();
    rig.open(kFeeder);
    rig.scanner.loadFeeder(2);
    rig.releasePages();
    // The scanner's list still holds the pages of the failed scan. With 2 pages sent before, the
    // new stack is compared from index 2 on.
    const size_t first = rig.scanner.pages().size();
    rig.scan(way, "out");
    expectServedPages(rig, way == Way::Acquire ? 1 : 2, first);
  }

  // GetAllImages has nothing to show for a job that failed.
  size_t pagesBeforeFailure() const { return way == Way::GetAllImages ? 0 : badPage - 1; }
};
INSTANTIATE_TEST_SUITE_P(Of, Endings, testing::ValuesIn(kWays), wayName);

TEST_P(Endings, AFailedReadKeepsThePagesBeforeIt) {
  const std::pair<simulator::Fault, const char*> cases[] = {
      {State::Jam, "Error:##err_kf_document_jam##"},
      {fault::Cut{}, "Error:##err_kf_unknown_error##"},
      {fault::Stall{}, "Error:##err_kf_timeout##"},
  };
  for (const auto& [trouble, key] : cases) {
    ScanRig rig(settings);
    // Each time the scanner stalls, the test clock moves on by a second, so the timeout is reached
    // without real waiting.
    rig.scanner.whileStalled([this] { clock.advance(std::chrono::seconds(1)); });
    // Block 4 lies inside the page, so the page has begun when the fault strikes and has to be
    // dropped.
    rig.scanner.inject(trouble, {.opcode = Opcode::Read, .page = badPage, .block = 4});
    rig.open(kFeeder);
    EXPECT_EQ(rig.scan(way, "out"), "nil, -1");
    EXPECT_THAT(rig.takeErrors(), ElementsAre(key));
    expectServedPages(rig, pagesBeforeFailure());
    expectNextScanToWork(rig);
  }
}

TEST_P(Endings, ABlockThatDoesNotFitKeepsThePagesBeforeIt) {
  ScanRig rig(settings);
  // A line narrower than the page's others.
  rig.scanner.inject(fault::Edit{[](simulator::Bytes& reply) { --reply[11]; }},
                     {.opcode = Opcode::Read, .page = badPage, .block = 2});
  rig.open(kFeeder);
  EXPECT_EQ(rig.scan(way, "out"), "nil, -1");
  // Which of the three errors is reported is left open, but there must be exactly one.
  EXPECT_THAT(rig.takeErrors(),
              ElementsAre(AnyOf("Error:##err_unknown##", "Error:##err_no_memory##",
                                "Error:##err_kf_unknown_error##")));
  expectServedPages(rig, pagesBeforeFailure());
  expectNextScanToWork(rig);
}

TEST_P(Endings, AnEmptyFeederClosesTheSession) {
  settings.paper.sheets = 0;
  ScanRig rig(settings);
  rig.open(kFeeder);
  // The job for GetNextImage fails in its starting call, which answers with a plain false instead
  // of a page and a status.
  EXPECT_EQ(rig.scan(way), way == Way::GetNextImage ? "false" : "nil, -1");
  EXPECT_THAT(rig.takeErrors(), ElementsAre("Error:##err_kf_no_document##"));
  EXPECT_FALSE(rig.scanner.reserved());
}

// The scanner has told the session that the stack is at its end. A device may answer a READ after
// that with anything, so no further page is asked for.
TEST_F(ScanTest, AfterTheLastSheetComesNoDocumentWithoutAnotherRead) {
  for (const auto& [call, refusal] : {std::pair{"GetImage()", "nil, -1"},
                                      {"GetAllImages()", "nil, -1"},
                                      {"StartGetAllImages()", "false"}}) {
    SCOPED_TRACE(call);
    ScanRig rig(settings);
    rig.open(std::string(kFeeder) + "dsm:InitTransfer()");
    EXPECT_EQ(rig.run("return dsm:GetAllImages()"), "{page, page, page}, 0");
    // Both opcodes that fetch image data are counted, so the comparison below holds whichever of
    // them the session uses.
    const size_t reads = countOf(rig, Opcode::Read) + countOf(rig, Opcode::ReadImage);

    EXPECT_EQ(rig.call(call), refusal);
    EXPECT_THAT(rig.takeErrors(), ElementsAre("Error:##err_kf_no_document##"));
    EXPECT_EQ(countOf(rig, Opcode::Read) + countOf(rig, Opcode::ReadImage), reads);
    EXPECT_FALSE(rig.scanner.reserved());
  }
}

// After the last sheet the scanner waits for Start, and then finds the feeder still empty.
TEST_F(ScanTest, AJobEndsWellWhenStartIsPressedOnAnEmptyFeeder) {
  for (const Way way : {Way::GetAllImages, Way::GetNextImage}) {
    SCOPED_TRACE(nameOf(way));
    ScanRig rig(settings);
    rig.open(std::string(kFeeder) + "dsm:StartFromScanner()");
    // Start is pressed anew at each question for it, so the wait after the last sheet ends at once
    // and the session goes on to the empty feeder.
    rig.scanner.onCommand([&rig](const simulator::Command& command) {
      if (command.opcode == Opcode::CheckStartEvent) rig.scanner.pressStart();
    });
    // Unlike a feeder that is empty from the outset, one that runs empty after some pages ends the
    // job with 0 and without an error.
    EXPECT_EQ(rig.scan(way), way == Way::GetAllImages ? "0" : "nil, 0");
    EXPECT_THAT(rig.takeErrors(), IsEmpty());
    EXPECT_GE(countOf(rig, Opcode::CheckStartEvent), 1u);
    expectServedPages(rig, 3);
  }
}

// A plain C function for Lua cannot capture anything, so it finds the scanner through this
// pointer. It has to be set before the script runs and is good only while that test's rig exists.
const simulator::Scanner* scannerOfTheTest = nullptr;

// For a script: waits until the scanner has been asked for the third page.
int waitForThirdPage(lua_State* L) {
  // The outcome of the wait goes back to the script, whose assert fails if the command did not
  // come.
  lua_pushboolean(L, scannerOfTheTest->waitForCommand([](const simulator::Command& command) {
    return command.page == 3 && command.opcode == Opcode::Read;
  }));
  return 1;
}

// Holding the preview thread holds the block-processing thread once the queue between them is
// full, so the scan loop has read the first block of the third page and waits to start it.
TEST_F(ScanTest, ACancelEndsAJobThatWaitsToStartAPage) {
  ScanRig rig(settings);
  scannerOfTheTest = &rig.scanner;
  lua_register(rig.lua(), "waitForThirdPage", waitForThirdPage);
  rig.open("dsm:SetPaperSource('ADF') dsm:SetResolution(600) dsm:InitTransfer()");
  // The hook strikes at 25 percent of the first page, while no page is finished. It holds its
  // thread until the third page has been asked for and cancels only then, so the job has no page
  // to hand over and returns nil, 1.
  rig.run(R"(function hook(text)
    if text == 'GetAllImages:%0_25' then hook = nil assert(waitForThirdPage()) host.cancel() end
  end)");
  EXPECT_EQ(rig.call("GetAllImages()"), "nil, 1");
  EXPECT_THAT(rig.takeErrors(), IsEmpty());
}

TEST_P(Endings, ACancelInTheMiddleOfAPageDropsOnlyThatPage) {
  for (const bool byHost : {true, false}) {
    SCOPED_TRACE(byHost ? "by the host" : "by the scanner");
    ScanRig rig(settings);
    simulator::When inPage = {.opcode = Opcode::Read, .page = badPage, .block = 4};
    rig.open(kFeeder);
    if (byHost) {
      // A single Busy could be over before the cancel is noticed. Repeating it holds the scan at
      // this block until the cancel ends it.
      inPage.times = simulator::When::kAlways;
      rig.scanner.inject(Status::Busy, inPage);
      rig.scanner.onCommand([](const simulator::Command& command) {
        // Only a command that met the injected fault triggers the cancel, which ties it to the
        // middle of the bad page.
        if (command.fault) host::signalCancel();
      });
    } else {
      rig.scanner.inject(Status::Cancel, inPage);
    }
    const std::string result = rig.scan(way, "out");
    EXPECT_THAT(rig.takeErrors(), IsEmpty());

    // In a job the cancel may overtake the page before, which is still on its way to the caller.
    const bool mayLosePage = way == Way::GetNextImage || (way == Way::GetAllImages && byHost);
    // With badPage 2 one page is expected, or none if the cancel overtook it. For Acquire badPage
    // is 1, so the count is 0 in any case.
    const size_t kept = mayLosePage && rig.pages().empty() ? 0 : badPage - 1;
    expectServedPages(rig, kept);
    // GetAllImages reports success when it can hand over a finished page, and the cancel shows
    // only when there is none.
    EXPECT_EQ(result, way == Way::GetAllImages && kept > 0 ? "0" : "nil, 1");
    expectNextScanToWork(rig);
  }
}

TEST_P(Endings, ACancelEndsTheWaitForThePanel) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:StartFromScanner(true)");
  // The cancel comes with the scanner's first question for Start, which nobody presses in this
  // test.
  rig.scanner.onCommand([](const simulator::Command& command) {
    if (command.opcode == Opcode::CheckStartEvent) host::signalCancel();
  });
  EXPECT_EQ(rig.scan(way), way == Way::GetNextImage ? "false" : "nil, 1");
  EXPECT_THAT(rig.takeCallBacks(), Contains(testing::EndsWith(":FALSE")));
  EXPECT_FALSE(rig.scanner.reserved());
}

TEST_P(Endings, CallBackMayAskButCannotPullTheScannerAway) {
  ScanRig rig(settings);
  rig.open(kFeeder);
  // The hook waits for a report that ends in 100, which comes while the scanning call is still
  // running. It clears itself first, since the calls it makes may report to CallBack too.
  rig.run(R"(function hook(text)
    if not text:find('100$') then return end
    hook = nil
    answers = {dsm:Rectangle(), dsm:IsPaperInADF(), dsm:InitTransfer(), dsm:CloseSource(),
               dsm:ResetSession(), select(2, dsm:GetImage()), dsm:CloseDSM()}
  end)");
  rig.scan(way, "out");
  expectServedPages(rig, way == Way::Acquire ? 1 : 3);
  // Rectangle and IsPaperInADF are answered, the calls that would disturb the scan are refused.
  // The -1 is the status of GetImage, picked by select, and CloseDSM adds no value to the list.
  EXPECT_EQ(rig.run("return answers"), "{{0, 0, 1.6, 2}, true, false, false, false, -1}");
  EXPECT_THAT(rig.takeErrors(), Contains("Error:##err_kf_busy##").Times(testing::Ge(3)));
}

TEST_P(Endings, CallBackCannotCloseTheTransferThatItsCallScansIn) {
  ScanRig rig(settings);
  rig.open(kFeeder);
  rig.run(
      "function hook(text) if text:find('100$') then hook = nil closed = dsm:CloseTransfer() end "
      "end");
  rig.scan(way);
  // The refusal must also leave the running scan whole, hence the full count of pages below.
  EXPECT_EQ(rig.run("return closed"), "false");
  expectServedPages(rig, way == Way::Acquire ? 1 : 3);
}

TEST_F(ScanTest, AStatusMayStartTheNextScanFromCallBack) {
  ScanRig rig(settings);
  rig.open(kFeeder);
  // Each GetImage reports OK before it returns, so the next call runs inside it and the last page
  // comes back first. Inserting at the front restores the order 1, 2, 3. The extra parentheses cut
  // the result down to the page, because table.insert takes no further argument.
  rig.run(R"(pages = {}
  function hook(text)
    if text == 'InitTransfer:OK' or text == 'GetImage:OK' then
      table.insert(pages, 1, (dsm:GetImage()))
    end
  end)");
  rig.run("dsm:InitTransfer(3) return pages");
  expectServedPages(rig, 3);
}

TEST_F(ScanTest, AJobWhosePagesAreAllFetchedIsNotInTheWay) {
  settings.model.pageCount = false;
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer(1) dsm:StartGetAllImages()");
  EXPECT_EQ(rig.call("GetNextImage()"), "page, 0");
  // The job has one more question for the scanner.
  rig.run("repeat until dsm:StartGetAllImages()");
  // The loop above repeats the start until the first job has made way. This page belongs to the
  // second job, so two are served in all.
  EXPECT_EQ(rig.call("GetNextImage()"), "page, 0");
  expectServedPages(rig, 2);
}

TEST_F(ScanTest, ACancelBetweenTransfersIsLeftToTheNext) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:Acquire() host.cancel()");
  // The first two calls work and leave the cancel pending, and Acquire is the one that reports it.
  EXPECT_EQ(rig.run("return dsm:ResetSession(), dsm:IsPaperInADF(), dsm:Acquire()"),
            "true, true, nil, 1");
}

TEST_F(ScanTest, ACancelEndsTheWaitForThePanelBetweenPages) {
  for (const auto& [call, result] : {std::pair{"GetImage()", "nil, 1"},
                                     {"IsPaperInADF()", "false"},
                                     {"ResetSession()", "false"}}) {
    ScanRig rig(settings);
    // This press lets the first page through. The hook is set only afterwards, so the cancel falls
    // into the wait that follows that page.
    rig.scanner.pressStart();
    rig.open("dsm:SetResolution(100) dsm:StartFromScanner() dsm:InitTransfer() dsm:GetImage()");
    rig.scanner.onCommand([](const simulator::Command& command) {
      if (command.opcode == Opcode::CheckStartEvent) host::signalCancel();
    });
    EXPECT_EQ(rig.call(call), result);
  }
}

TEST_F(ScanTest, ACancelledPageLeavesNothingBehindForTheNext) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer()");
  // The cancel comes at a quarter of the first page. The next call gets the scanner's second page,
  // so the comparison below starts at index 1.
  rig.run("function hook(text) if text == 'GetImage:%25' then hook = nil host.cancel() end end");
  EXPECT_EQ(rig.call("GetImage(out)"), "nil, 1");
  EXPECT_EQ(rig.call("GetImage(out)"), "page, 0");
  expectServedPages(rig, 1, 1);
}

TEST_F(ScanTest, ACancelledJobKeepsItsFinishedPagesAndCostsTheSessionsNextCommand) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) + "dsm:InitTransfer()");
  // In this text the 1 counts the finished pages and 25 is the progress of the next, so one page
  // is complete when the cancel comes.
  rig.run("function hook(text) if text == 'GetAllImages:%1_25' then host.cancel() end end");
  EXPECT_EQ(rig.call("GetAllImages(out)"), "{page}, 0");
  expectServedPages(rig, 1);

  // The job itself ended with 0, so the session still owes an answer to the cancel. This call pays
  // it and gives up the scanner, and the call after it scans as usual.
  EXPECT_EQ(rig.call("GetImage()"), "nil, 1");
  EXPECT_FALSE(rig.scanner.reserved());
  rig.scanner.loadFeeder(1);
  EXPECT_EQ(rig.call("GetImage()"), "page, 0");
}

TEST_F(ScanTest, AnotherColorModeOnAnOpenSessionFailsThePageUntilTheSessionIsReset) {
  ScanRig rig(settings);
  rig.open(std::string(kFeeder) +
           "dsm:SetColorMode('TWPT_GRAY') dsm:InitTransfer() dsm:GetImage()");
  // The scanner does send this page, but it is lost. With the page fetched before the change it
  // takes up indexes 0 and 1, so the page after the reset is compared with index 2.
  EXPECT_EQ(rig.run("dsm:SetColorMode('TWPT_RGB') return dsm:GetImage()"), "nil, -1");
  EXPECT_EQ(rig.run("return dsm:ResetSession(), dsm:GetImage()"), "true, page, 0");
  expectServedPages(rig, 1, 2);
}

// A job whose scan thread has read its one page, and waits for somebody to press Start again.
struct WaitingJob : ScanTest {
  WaitingJob() {
    // One press serves one page: the first check for Start uses it up, and the second finds none.
    rig.scanner.pressStart();
    rig.open("dsm:SetResolution(100) dsm:StartFromScanner() dsm:InitTransfer()");
    // The coroutine that starts the job is gone before its first page.
    rig.run("coroutine.wrap(dsm.StartGetAllImages)(dsm, out) collectgarbage()");
    EXPECT_EQ(rig.call("GetNextImage()"), "page, 0");
    // The second check shows that the scan thread is done with its page and waits. Without this
    // the tests could act while it still reads.
    EXPECT_TRUE(rig.scanner.waitForCommand(Opcode::CheckStartEvent, 2));
  }

  ScanRig rig{settings};
};

TEST_F(WaitingJob, HasTheSessionToItself) {
  // The count must stay the same, as the answers have to come without a command that would get
  // between those of the job.
  const size_t inquiries = countOf(rig, Opcode::Inquiry);
  EXPECT_EQ(rig.run("return dsm:Rectangle(), dsm:IsPaperInADF()"), "{0, 0, 1.6, 2}, true");
  EXPECT_EQ(countOf(rig, Opcode::Inquiry), inquiries);
  EXPECT_EQ(rig.call("GetImage()"), "nil, -1");
  EXPECT_EQ(rig.call("GetAllImages()"), "nil, -1");
  EXPECT_EQ(rig.call("StartGetAllImages()"), "false");
  EXPECT_EQ(rig.takeErrors(), Texts(3, "Error:##err_kf_busy##"));

  rig.scanner.pressStart();
  // The refused calls have not harmed the job, which goes on with its second page after the press.
  EXPECT_EQ(rig.call("GetNextImage()"), "page, 0");
  expectServedPages(rig, 2);
}

TEST_F(WaitingJob, EndsAtACancel) {
  host::signalCancel();
  EXPECT_EQ(rig.call("GetNextImage()"), "nil, 1");
  // The cancel is told once. After that there is no job left to ask, which gives -1 but no error
  // text.
  EXPECT_EQ(rig.call("GetNextImage()"), "nil, -1");
  EXPECT_THAT(rig.takeErrors(), IsEmpty());
}

TEST_F(ScanTest, ACancelledJobHandsOverNoneOfTheFinishedPages) {
  ScanRig rig(settings);
  rig.scanner.pressStart();
  rig.open(std::string(kFeeder) + "dsm:StartFromScanner() dsm:InitTransfer()");
  // Taken before the job starts, so that a return to this number proves that its threads have
  // ended.
  const ptrdiff_t idleThreads = runningThreads();
  EXPECT_EQ(rig.call("StartGetAllImages(out)"), "true");
  // The stack has been read, and the job waits for somebody to press Start: the first check was
  // the one before page 1.
  ASSERT_TRUE(rig.scanner.waitForCommand(Opcode::CheckStartEvent, 2));
  // Three previews show that all pages are finished, so the nil below cannot come from a page
  // still in work.
  ASSERT_TRUE(
      eventually([&] { return rig.previewFiles().size() == 3; }, "the previews of 3 pages"));

  host::signalCancel();
  ASSERT_TRUE(threadsFallTo(idleThreads)) << "the job goes on";
  EXPECT_EQ(rig.call("GetNextImage()"), "nil, 1");
  EXPECT_THAT(rig.takeErrors(), IsEmpty());
}

TEST_F(WaitingJob, EndsWithItsTransferAndLeavesTheSessionUsable) {
  // Closing the transfer ends the job although nobody presses Start.
  EXPECT_EQ(rig.call("CloseTransfer()"), "true");
  rig.scanner.pressStart();
  EXPECT_EQ(rig.run("dsm:InitTransfer() return dsm:GetImage()"), "page, 0");
  expectServedPages(rig, 2);
}

TEST_F(ScanTest, ClosingDuringAJobStopsItFirst) {
  // So many sheets keep the job from running out of paper before it is closed.
  settings.paper.sheets = 10000;
  for (const char* closing : {"CloseSource()", "CloseDSM()"}) {
    SCOPED_TRACE(closing);
    ScanRig rig(settings);
    rig.open(std::string(kFeeder) + "dsm:InitTransfer() dsm:StartGetAllImages(out)");
    EXPECT_EQ(rig.call("GetNextImage()"), "page, 0");
    EXPECT_NE(rig.call(closing), "false");
    // Exactly one Release means that the scanner is given back, and not a second time by the job.
    EXPECT_EQ(countOf(rig, Opcode::Release), 1u);
    EXPECT_THAT(rig.takeErrors(), IsEmpty());
    EXPECT_EQ(rig.call("GetNextImage()"), "nil, -1");
  }
}

}  // namespace
}  // namespace test
