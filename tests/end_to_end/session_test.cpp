// What a session carries from one transfer to the next.

#include <gmock/gmock.h>

#include <algorithm>

#include "desk.h"

namespace test {
namespace {

using testing::IsEmpty;

// Whether the transfer brought the sides that the scanner served last, numbered from `first` on
// since its feeder was loaded.
void expectLastServed(const Desk& desk, const Transfer& transfer, unsigned first, size_t count) {
  for (const Reply& reply : transfer) EXPECT_THAT(reply.errors, IsEmpty());
  const std::vector<Page> pages = pagesOf(transfer);
  const std::vector<simulator::ServedPage> served = desk.scanner->pages();
  ASSERT_EQ(pages.size(), count) << desk.host.output();
  ASSERT_GE(served.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const simulator::ServedPage& side = served[served.size() - count + i];
    EXPECT_EQ(side.number, first + i);
    EXPECT_TRUE(isServedPage(pages[i].image, *desk.scanner, side));
  }
}

void expectRefusal(const Transfer& transfer) {
  EXPECT_THAT(pagesOf(transfer), IsEmpty());
  EXPECT_EQ(transfer.front().errors, errorKey("##err_kf_no_document##"));
}

// The ways that end a stack without a refusal of their own.
class StackAfterStack : public testing::TestWithParam<Way> {};

INSTANTIATE_TEST_SUITE_P(EndToEnd, StackAfterStack,
                         testing::Values(Way::GetAllImages, Way::GetNextImage),
                         [](const auto& way) { return nameOf(way.param); });

// The feeder is loaded again when a job ends, which a session that stays open does not do.
TEST_P(StackAfterStack, IsRefusedOnceUnlessTheSessionIsReset) {
  simulator::Settings settings = smallScanner(2);
  settings.paper.refill = true;
  Desk desk(settings);
  desk.openSource();

  expectLastServed(desk, desk.scan(GetParam()), 1, 2);
  expectRefusal(desk.scan(GetParam()));
  expectLastServed(desk, desk.scan(GetParam()), 1, 2);

  desk.host.require("dsm:ResetSession()");
  expectLastServed(desk, desk.scan(GetParam()), 1, 2);
}

TEST_P(StackAfterStack, KeepsThePageCountOfTheSession) {
  Desk desk(smallScanner(3));
  desk.openSource();

  expectLastServed(desk, desk.scan(GetParam(), "1"), 1, 1);
  // Two sheets are left, but the scanner was told of one page.
  expectRefusal(desk.scan(GetParam()));
  expectLastServed(desk, desk.scan(GetParam()), 2, 2);
}

// The loop of the Lua reference, for stacks that somebody puts in the feeder one after another.
constexpr char kScanStack[] =
    "function scanStack() "
    "  dsm:InitTransfer() "
    "  dsm:ResetSession() "
    "  dsm:Rectangle() "
    "  if not dsm:IsPaperInADF() then dsm:CloseTransfer() return false end "
    "  local pages = {} "
    "  if dsm:StartGetAllImages(previews) then "
    "    repeat "
    "      local page, code = dsm:GetNextImage() "
    "      pages[#pages + 1] = page "
    "    until not page "
    "  end "
    "  dsm:CloseTransfer() "
    "  return pages "
    "end";

// The scanner sees a stack that was put in after the last only in a session of its own.
TEST(EndToEnd, StackAfterStackWithAPaperCheckGivesEachStackAndStopsAtAnEmptyFeeder) {
  simulator::Settings settings = smallScanner(2);
  settings.paper.refill = true;
  Desk desk(settings);
  desk.openSource();
  desk.host.call(kScanStack);
  for (int stack = 1; stack <= 3; ++stack) {
    SCOPED_TRACE(stack);
    const Reply reply = desk.host.call("scanStack()");
    EXPECT_THAT(reply.errors, IsEmpty());
    expectLastServed(desk, {reply}, 1, 2);
  }
  desk.scanner->loadFeeder(0);
  const Reply empty = desk.host.call("scanStack()");
  EXPECT_EQ(empty.results, "false") << desk.host.output();
  EXPECT_THAT(empty.errors, IsEmpty());
}

// The flatbed is shorter than the feeder.
TEST(EndToEnd, WithoutARectangleATransferFromTheFlatbedHasTheFeedersLength) {
  constexpr uint32_t kFlatbedLines = 320;
  constexpr uint32_t kFeederLines = 400;
  simulator::Settings settings = smallScanner(1);
  settings.model.feederLength = kFeederLines * simulator::kUnitsPerInch / kDpi;
  Desk desk(settings);

  for (const Way way : {Way::GetImage, Way::GetAllImages, Way::GetNextImage}) {
    SCOPED_TRACE(nameOf(way));
    desk.openSource();
    desk.host.require("dsm:SetPaperSource('Flat')");

    const std::vector<Page> pages = pagesOf(desk.scan(way));
    ASSERT_EQ(pages.size(), 1u) << desk.host.output();
    const Image& page = pages[0].image;
    ASSERT_EQ(page.height, kFeederLines);
    const size_t flatbedBytes = kFlatbedLines * page.bytesPerLine();
    Image scanned(page.width, kFlatbedLines, page.mode);
    std::copy_n(page.bytes.begin(), flatbedBytes, scanned.bytes.begin());
    EXPECT_TRUE(isServedPage(scanned, *desk.scanner, desk.scanner->pages().back()));
    EXPECT_TRUE(std::all_of(page.bytes.begin() + flatbedBytes, page.bytes.end(),
                            [](uint8_t sample) { return sample == 0xFF; }));

    const Reply acquired = desk.host.call("dsm:Acquire()");
    ASSERT_EQ(acquired.results, "page, 0") << desk.host.output();
    EXPECT_TRUE(isServedPage(acquired.pages[0].image, *desk.scanner, desk.scanner->pages().back()));
    EXPECT_EQ(acquired.pages[0].image.height, kFlatbedLines);
    desk.host.require("dsm:CloseSource()");
  }
}

}  // namespace
}  // namespace test
