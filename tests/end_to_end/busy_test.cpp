// Calls that would take the scanner from a scan that runs, or pretend to scan, are refused as busy.

#include <gmock/gmock.h>

#include "desk.h"

namespace test {
namespace {

using testing::Contains;
using testing::IsEmpty;

constexpr char kBusy[] = "Error:##err_kf_busy##";

// Runs `lua` once, from CallBack, when it is told `text`; `inner` then holds what it answered.
void callFromCallBack(Host& host, const std::string& text, const std::string& lua) {
  host.call("reported = reported or CallBack");
  host.call("local chunk, at = load('return ' .. " + inLua(lua) + "), " + inLua(text) +
            " function CallBack(text) reported(text) if text == at then at = nil "
            "local answers = table.pack(chunk()) for i = 1, answers.n do "
            "answers[i] = tostring(answers[i]) end inner = table.concat(answers, ', ') end end");
}

TEST(EndToEnd, ResetSessionDuringAJobOfManyPagesIsRefusedAndLosesNoPage) {
  Desk desk(smallScanner(5));
  desk.openSource();
  desk.host.require("dsm:InitTransfer()");
  desk.host.require("dsm:StartGetAllImages(previews)");
  Transfer transfer = {desk.host.call("dsm:GetNextImage()")};
  ASSERT_EQ(transfer[0].results, "page, 0") << desk.host.output();

  const Reply reset = desk.host.call("dsm:ResetSession()");
  EXPECT_EQ(reset.results, "false");
  EXPECT_EQ(reset.errors, Texts{kBusy});
  EXPECT_EQ(reset.callBacks, Texts{"ResetSession:FAIL"});

  do {
    transfer.push_back(desk.host.call("dsm:GetNextImage()"));
    EXPECT_THAT(transfer.back().errors, IsEmpty());
  } while (!transfer.back().pages.empty());
  EXPECT_EQ(transfer.back().results, "nil, 0");
  ASSERT_EQ(pagesOf(transfer).size(), 5u);
  desk.expectServed(pagesOf(transfer));
  desk.host.require("dsm:CloseTransfer()");
}

// Acquire is a transfer of its own, with no page count of a transfer to go by.
TEST(EndToEnd, TransfersStartedFromCallBackDuringAcquireAreRefusedAsBusy) {
  const std::pair<const char*, const char*> kCases[] = {
      {"dsm:StartGetAllImages(previews)", "false"},
      {"dsm:GetImage(previews)", "nil, -1"},
      {"dsm:GetAllImages(previews)", "nil, -1"},
  };
  Desk desk(smallScanner(3));
  desk.openSource();
  for (const auto& [call, refusal] : kCases) {
    SCOPED_TRACE(call);
    callFromCallBack(desk.host, "Acquire:%100", call);
    const Reply acquired = desk.host.call("dsm:Acquire(previews)");
    EXPECT_EQ(acquired.results, "page, 0");
    EXPECT_EQ(acquired.errors, Texts{kBusy});
    EXPECT_EQ(desk.host.call("inner").results, refusal);
    EXPECT_EQ(desk.host.call("dsm:GetNextImage()").results, "nil, -1");
  }
  // One sheet for each Acquire, and none for the calls within.
  EXPECT_EQ(desk.scanner->pages().size(), std::size(kCases));
}

class FromCallBack : public testing::TestWithParam<Way> {};

INSTANTIATE_TEST_SUITE_P(EndToEnd, FromCallBack, testing::ValuesIn(kWays),
                         [](const auto& way) { return nameOf(way.param); });

// Neither could end the transfer in which the page is still being read, nor take a page of a job.
TEST_P(FromCallBack, CloseTransferAndGetNextImageAreRefusedAsBusyAndTheTransferGoesOn) {
  const std::pair<const char*, const char*> kCalls[] = {
      {"dsm:CloseTransfer()", "false"},
      {"dsm:GetNextImage()", "nil, -1"},
  };
  const Way way = GetParam();
  Desk desk(smallScanner(3));
  desk.openSource();
  for (const auto& [call, refusal] : kCalls) {
    SCOPED_TRACE(call);
    desk.loadFeeder(3);
    callFromCallBack(desk.host, nameOf(way) + (way == Way::GetAllImages ? ":%0_100" : ":%100"),
                     call);
    const Transfer transfer = desk.scan(way);
    EXPECT_EQ(desk.host.call("inner").results, refusal);
    EXPECT_THAT(transfer.front().errors, Contains(kBusy));
    ASSERT_EQ(pagesOf(transfer).size(), 3u) << desk.host.output();
    desk.expectServed(pagesOf(transfer));
  }
}

}  // namespace
}  // namespace test
