// What holds for the Windows build alone.

#include <gmock/gmock.h>

#include "jobs.h"

namespace test {
namespace {

TEST_P(EveryJob, GivesTheBytesOfTheLinuxBuild) {
  const Job& job = GetParam();
  Desk windows(job.settings());
  Desk reference(job.settings(), linuxMachine());
  for (const Way way : kWays) {
    SCOPED_TRACE(nameOf(way));
    const std::vector<Page> pages = pagesOf(job.scan(windows, way));
    const std::vector<Page> expected = pagesOf(job.scan(reference, way));
    ASSERT_GE(expected.size(), Job::kSheets);
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_TRUE(isAlike(pages[i].image, expected[i].image, 0)) << "page " << i + 1;
    }
  }
}

// 19200 pixels square in colour are within the plug-in's limits, and fill over half of the address
// space: there is no room for the turned page beside it.
TEST(EndToEnd, APageThatThe32BitProcessCannotHoldEndsWithTheNoMemoryKey) {
  simulator::Settings settings = smallScanner(1);
  simulator::Model& model = settings.model;
  model.width = model.flatbedLength = model.feederLength = 12 * simulator::kUnitsPerInch;
  model.rotation = simulator::Rotation::Host;
  Desk desk(settings);
  for (const Way way : {Way::GetImage, Way::GetAllImages, Way::GetNextImage}) {
    SCOPED_TRACE(nameOf(way));
    desk.loadFeeder(1);
    desk.openSource();
    desk.host.require("dsm:SetResolution(1600)");
    const Reply reply = desk.scan(way).front();
    EXPECT_EQ(reply.results, "nil, -1");
    EXPECT_THAT(reply.errors, testing::Contains(testing::EndsWith("_no_memory##")));
    desk.host.require("dsm:CloseSource()");
  }
  EXPECT_EQ(desk.scanner->pages().size(), 3u);
  desk.openSource();
  desk.expectToScan(Way::GetNextImage, 1);
}

}  // namespace
}  // namespace test
