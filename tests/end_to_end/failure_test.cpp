// Scans that end early, and the scans after them.

#include <gmock/gmock.h>

#include "desk.h"

namespace test {
namespace {

using simulator::Opcode;
using simulator::When;
using testing::ElementsAre;
using testing::IsEmpty;

// Disturbs a scan in its second page by a cancel, a jam or a cut connection, or closes everything
// while a job runs, and then scans again with the same desk. EveryWay repeats its cases for each
// function that hands over pages, RunningJob with the scanner held and at full speed. Faults are
// set before the transfer they are meant for. A page has ten blocks, so a fault at the fourth
// strikes when three are through, at 30 per cent.
constexpr When kInSecondPage = {.opcode = Opcode::Read, .page = 2, .block = 4};

// The second page stops at 30 per cent, and the host keeps asking for more.
void holdSecondPage(simulator::Scanner& scanner) {
  When always = kInSecondPage;
  always.times = When::kAlways;
  scanner.inject(simulator::Status::Busy, always);
}

class EveryWay : public testing::TestWithParam<Way> {
 protected:
  EveryWay() { desk_.openSource(); }

  // GetAllImages gives all pages or none.
  void expectFailureAtSecondPage(const std::string& key) {
    // The failure is in the last reply. The ways that go page by page have brought the first page
    // in a reply before it.
    const Transfer transfer = desk_.scan(way_);
    EXPECT_EQ(transfer.back().results, "nil, -1");
    EXPECT_EQ(transfer.back().errors, errorKey(key));
    EXPECT_EQ(transfer.back().callBacks.back(), nameOf(way_) + ":FAIL");
    EXPECT_EQ(pagesOf(transfer).size(), way_ == Way::GetAllImages ? 0u : 1u);
    desk_.expectServed(pagesOf(transfer));
  }

  void expectToScanAfterReopening() {
    desk_.host.require("dsm:CloseSource()");
    // A hold from holdSecondPage() does not wear off, and would stop the next scan at its second
    // page too.
    desk_.scanner->clearFaults();
    desk_.openSource();
    desk_.expectToScan(way_, 2);
  }

  const Way way_ = GetParam();
  Desk desk_{smallScanner(3)};
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, EveryWay, testing::ValuesIn(kWays),
                         [](const auto& way) { return nameOf(way.param); });

TEST_P(EveryWay, CancelInTheSecondPageKeepsTheFirst) {
  holdSecondPage(*desk_.scanner);
  // The call-backs differ from way to way, so the moment to cancel has a different name in each.
  // GetNextImage is cancelled on the OK of its first page, the others at 30 per cent.
  desk_.host.call(way_ == Way::GetAllImages   ? "cancelAt('GetAllImages:%1_30', 1)"
                  : way_ == Way::GetNextImage ? "cancelAt('GetNextImage:OK', 1)"
                                              : "cancelAt('" + nameOf(way_) + ":%30', 2)");
  const Transfer transfer = desk_.scan(way_);
  // A cancelled GetAllImages still succeeds with the page that was finished, whereas after a fault
  // it gives none. The other ways end with nil and 1.
  const bool allAtOnce = way_ == Way::GetAllImages;
  EXPECT_EQ(transfer.back().results, allAtOnce ? "{page}, 0" : "nil, 1");
  EXPECT_EQ(transfer.back().callBacks.back(), nameOf(way_) + (allAtOnce ? ":OK" : ":FALSE"));
  EXPECT_THAT(transfer.back().errors, IsEmpty());
  EXPECT_EQ(pagesOf(transfer).size(), 1u);
  desk_.expectServed(pagesOf(transfer));
  expectToScanAfterReopening();
}

TEST_P(EveryWay, AfterAJamTheSessionIsResetAndScansAgain) {
  desk_.scanner->inject(simulator::State::Jam, kInSecondPage);
  expectFailureAtSecondPage("##err_kf_document_jam##");
  // The source stays open and the faults are not cleared, so the reset alone has to make the
  // session usable, and the jam must not strike twice.
  desk_.host.require("dsm:ResetSession()");
  desk_.expectToScan(way_, 2);
}

TEST_P(EveryWay, ACutConnectionGivesNoHalfPage) {
  desk_.scanner->inject(simulator::fault::Cut{.afterBytes = 1000},
                        {.opcode = Opcode::ReadImage, .page = 2, .block = 4});
  expectFailureAtSecondPage("##err_kf_unknown_error##");
  expectToScanAfterReopening();
}

class RunningJob : public testing::TestWithParam<bool> {
 protected:
  RunningJob() {
    if (GetParam()) holdSecondPage(*desk_.scanner);
    desk_.openSource();
    desk_.host.require("dsm:InitTransfer()");
    desk_.host.require("dsm:StartGetAllImages(previews)");
    // With one page handed over, the job is under way before the test's own body begins.
    EXPECT_EQ(desk_.host.call("dsm:GetNextImage()").results, "page, 0");
  }

  // So many sheets that the job cannot run out of paper while a test is ending it.
  Desk desk_{smallScanner(100'000)};
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, RunningJob, testing::Bool(),
                         [](const auto& held) { return held.param ? "Held" : "AtFullSpeed"; });

TEST_P(RunningJob, CloseDsmReleasesTheScannerAndTheNextScanWorks) {
  const Reply reply = desk_.host.call("dsm:CloseDSM()");
  EXPECT_THAT(reply.callBacks, ElementsAre("CloseDSM:OK"));
  EXPECT_THAT(reply.errors, IsEmpty());
  // The opcodes are read after the connection has ended, as an earlier look could miss the
  // Release.
  ASSERT_TRUE(desk_.scanner->waitForDisconnect());
  const std::vector<Opcode> opcodes = desk_.scanner->opcodes();
  EXPECT_THAT(std::vector(opcodes.end() - 2, opcodes.end()),
              ElementsAre(Opcode::Abort, Opcode::Release));

  desk_.scanner->clearFaults();
  desk_.openDsm(desk_.host);
  desk_.openSource();
  desk_.expectToScan(Way::GetNextImage, 2);
}

// The host's exit status is the test.
TEST_P(RunningJob, TheScriptMayEndWithoutClosingAnything) {}

}  // namespace
}  // namespace test
