// Scans that succeed.

#include <gmock/gmock.h>

#include "jobs.h"

namespace test {
namespace {

using simulator::Rotation;
using testing::ElementsAre;
using testing::IsEmpty;

// The percentages that are reported for a page in ten blocks.
Texts stepsOf(const Job& job) {
  if (job.rotation == Rotation::Host) return {"100"};
  return {"10", "30", "50", "70", "90", "100"};
}

Texts namesOf(const Reply& reply) {
  Texts names;
  for (const auto& file : reply.previews) names.push_back(file.first);
  return names;
}

// The host's previews have at least 128 pixels on their longer side. The last of a page shows it as
// the script got it, whichever way the scanner sent it.
void expectPreview(const Job& job, const std::string& file, const Image& page) {
  const Image preview = decodeJpeg(file);
  EXPECT_EQ(preview.width, job.rotation == Rotation::Host ? 96u : 95u);
  EXPECT_NEAR(preview.height, 127, 1);
  EXPECT_TRUE(isPreviewOf(preview, page));
}

void expectSinglePageReports(const Job& job, Way way, const Transfer& transfer) {
  Texts texts = {nameOf(way) + ":%0"};
  Texts files;
  for (const std::string& step : stepsOf(job)) {
    texts.push_back(nameOf(way) + ":%" + step);
    files.push_back("prev_" + step + ".jpg");
  }
  texts.push_back(nameOf(way) + ":OK");
  for (size_t i = 0; i < transfer.size(); ++i) {
    const Reply& reply = transfer[i];
    ASSERT_EQ(reply.results, "page, 0");
    EXPECT_EQ(reply.callBacks, texts);
    ASSERT_THAT(namesOf(reply), testing::UnorderedElementsAreArray(files));
    expectPreview(job, reply.previews.at("prev_100.jpg"), reply.pages[0].image);
  }
}

void expectAllAtOnceReports(const Job& job, const Reply& reply) {
  Texts texts;
  Texts files;
  for (size_t i = 0; i < reply.pages.size(); ++i) {
    for (const std::string& step : stepsOf(job)) {
      texts.push_back("GetAllImages:%" + std::to_string(i) + '_' + step);
      files.push_back("prev_" + std::to_string(i) + '_' + step + ".jpg");
    }
    expectPreview(job, reply.previews.at(files.back()), reply.pages[i].image);
  }
  texts.push_back("GetAllImages:OK");
  EXPECT_THAT(reply.results, testing::EndsWith("page}, 0"));
  EXPECT_EQ(reply.callBacks, texts);
  EXPECT_THAT(namesOf(reply), testing::UnorderedElementsAreArray(files));
}

void expectOneAtATimeReports(const Job& job, const Transfer& transfer) {
  Texts texts;
  for (const std::string& step : stepsOf(job)) texts.push_back("GetNextImage:%" + step);
  texts.push_back("GetNextImage:OK");
  for (size_t i = 0; i + 1 < transfer.size(); ++i) {
    const Reply& reply = transfer[i];
    ASSERT_EQ(reply.results, "page, 0");
    // The steps that were over before the call began are not reported, but for the last.
    const size_t count = std::clamp<size_t>(reply.callBacks.size(), 2, texts.size());
    EXPECT_EQ(reply.callBacks, Texts(texts.end() - count, texts.end()));
    expectPreview(job, reply.previews.at("prev_100.jpg"), reply.pages[0].image);
  }
  EXPECT_EQ(transfer.back().results, "nil, 0");
  EXPECT_THAT(transfer.back().callBacks, ElementsAre("GetNextImage:OK"));
}

TEST_P(EveryJob, GivesTheServedPagesWithTheirReportsAndPreviewsInEveryWay) {
  const Job& job = GetParam();
  Desk desk(job.settings());
  for (const Way way : kWays) {
    SCOPED_TRACE(nameOf(way));
    const Transfer transfer = job.scan(desk, way);
    for (const Reply& reply : transfer) EXPECT_THAT(reply.errors, IsEmpty());

    // Each Acquire is a job of its own, which ends before the back side.
    const bool bothSides = job.sides != Sides::Front && way != Way::Acquire;
    const std::vector<Page> pages = pagesOf(transfer);
    ASSERT_EQ(pages.size(), Job::kSheets * (bothSides ? 2 : 1));
    desk.expectServed(pages, job.factor);
    EXPECT_EQ(desk.scanner->pages().back().compression != simulator::Compression::None,
              job.coded == Coded::Compressed);
    EXPECT_FALSE(desk.scanner->reserved());

    if (way == Way::GetAllImages) {
      expectAllAtOnceReports(job, transfer[0]);
    } else if (way == Way::GetNextImage) {
      expectOneAtATimeReports(job, transfer);
    } else {
      expectSinglePageReports(job, way, transfer);
    }
  }
}

// The stand-in for the device manager takes the model text for the simulator's address.
RegistryValues usbScanner(const std::string& address) {
  return {{"MFG", "Kelvane"}, {"SystemDeviceName", "Desk scanner"},
          {"MDL", address},   {"ConnectionType", 0u},
          {"VID", 7u},        {"PID", 42u}};
}

TEST(EndToEnd, AUsbScannerIsReachedThroughTheDeviceManager) {
  Desk desk(smallScanner(2), machineUnderTest(), usbScanner);
  EXPECT_EQ(desk.host.call("dsm:GetSources()").results, "{{1, Desk scanner, Kelvane}}");
  for (const Way way : kWays) {
    SCOPED_TRACE(nameOf(way));
    desk.openSource();
    desk.expectToScan(way, 2);
    desk.host.require("dsm:CloseSource()");
  }
}

// A maker's library of that name is to be found where the system looks, not beside the plug-in.
TEST(EndToEnd, TheStandInDeviceManagerIsNotFoundBesideThePlugIn) {
  std::unique_ptr<Machine> machine = machineUnderTest();
  machine->hideStandIns();
  Desk desk(smallScanner(1), std::move(machine), usbScanner);
  const Reply reply = desk.host.call("dsm:OpenSource(1)");
  EXPECT_EQ(reply.results, "false");
  EXPECT_EQ(reply.errors, errorKey("##err_kf_unknown_error##"));
  EXPECT_THAT(desk.scanner->opcodes(), IsEmpty());
}

TEST(EndToEnd, ASecondProcessWaitsUntilTheFirstHasClosedTheScanner) {
  Desk desk(smallScanner(1));
  Host second(*desk.machine);
  desk.openDsm(second);
  desk.openSource();

  // A new scanner has no connection to the first process, so only the mutex can hold the second.
  simulator::Settings settings = smallScanner(1);
  settings.address = desk.scanner->address();
  desk.scanner.emplace(settings);
  second.send("dsm:OpenSource(1)");
  desk.host.call("host.sleep(500)");
  EXPECT_THAT(desk.scanner->opcodes(), IsEmpty());

  desk.host.require("dsm:CloseSource()");
  EXPECT_EQ(second.receive().results, "true");
  second.require("dsm:SetResolution(100)");
  const Reply reply = second.call("dsm:Acquire()");
  EXPECT_EQ(reply.results, "page, 0");
  desk.expectServed(reply.pages);
}

}  // namespace
}  // namespace test
