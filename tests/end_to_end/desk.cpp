/*
 * Scans through a host's script from a simulated scanner, and compares the pages that arrive with
 * those the scanner served. Constructing a Desk records the scanner on the machine and opens `dsm`
 * in the host; openSource() must follow before a scan. loadFeeder() notes how many sheets there
 * are and how many pages were served before, and the scanning loop and expectServed() go by these
 * counts.
 */
#include "desk.h"

#include <gmock/gmock.h>

namespace test {

// The names stand in the order of the enumerators and are also the script's method names, from
// which takePageByPage() builds its calls.
std::string nameOf(Way way) {
  constexpr const char* kNames[] = {"Acquire", "GetImage", "GetAllImages", "GetNextImage"};
  return kNames[static_cast<size_t>(way)];
}

simulator::Settings smallScanner(unsigned sheets) {
  // Gives a page of 240 by 320 pixels at kDpi. The division is between integers, so kDpi should
  // divide the units of an inch evenly.
  constexpr uint32_t kUnitsPerPixel = simulator::kUnitsPerInch / kDpi;
  return {.model = {.width = 240 * kUnitsPerPixel,
                    .flatbedLength = 320 * kUnitsPerPixel,
                    .feederLength = 320 * kUnitsPerPixel,
                    .resolutions = {kDpi}},
          .paper = {.sheets = sheets},
          .coding = {.blockLines = 32}};
}

std::vector<Page> pagesOf(const Transfer& transfer) {
  std::vector<Page> pages;
  for (const Reply& reply : transfer) {
    pages.insert(pages.end(), reply.pages.begin(), reply.pages.end());
  }
  return pages;
}

Desk::Desk(const simulator::Settings& settings, std::unique_ptr<Machine> computer,
           Recorder recorder, const Texts& variables)
    : machine(std::move(computer)),
      scanner(settings),
      host(*machine, variables),
      sheets_(settings.paper.sheets) {
  // The recorder needs the scanner's address, and the entry has to be in place before the DSM
  // opens.
  machine->record(key_, recorder(scanner->address()));
  openDsm(host);
}

void Desk::openDsm(Host& in) const {
  // The key is set before OpenDSM(). The global `dsm` stays in the host, and the later calls go
  // through it.
  in.require("kf.SetAppKey(" + inLua(key_) + ")");
  in.require("dsm = OpenDSM(); return dsm ~= nil");
}

void Desk::openSource() {
  host.require("dsm:OpenSource(1)");
  host.require("dsm:SetResolution(" + std::to_string(kDpi) + ")");
  host.require("dsm:SetColorMode('TWPT_RGB')");
  host.require("dsm:SetPaperSource('ADF')");
}

Transfer Desk::scan(Way way, const std::string& count) {
  host.emptyPreviewFolder();
  // Acquire is a transfer of its own, so it goes without InitTransfer and CloseTransfer, and
  // `count` isn't used.
  if (way == Way::Acquire) return takePageByPage(way);
  host.require("dsm:InitTransfer(" + count + ")");
  Transfer transfer;
  if (way == Way::GetAllImages) {
    transfer = {host.call("dsm:GetAllImages(previews)")};
  } else if (way == Way::GetImage) {
    transfer = takePageByPage(way);
  } else {
    const Reply start = host.call("dsm:StartGetAllImages(previews)");
    if (start.results == "true") {
      transfer = takePageByPage(way);
      // The job's threads may have failed before the call that started them returned.
      auto& errors = transfer.front().errors;
      errors.insert(errors.begin(), start.errors.begin(), start.errors.end());
    } else {
      // A refused start becomes the sole reply, so that the caller sees its errors.
      transfer = {start};
    }
  }
  host.require("dsm:CloseTransfer()");
  return transfer;
}

Transfer Desk::takePageByPage(Way way) {
  const std::string call = "dsm:" + nameOf(way) + (way == Way::GetNextImage ? "()" : "(previews)");
  Transfer transfer;
  // Acquire goes by the count of sheets, GetImage asks the feeder, and GetNextImage goes on until
  // a reply brings no page. For three sheets, Acquire is thus called three times and GetNextImage
  // four.
  const auto moreToCome = [&] {
    if (way == Way::Acquire) return transfer.size() < sheets_;
    return way == Way::GetNextImage || host.call("dsm:IsPaperInADF()").results == "true";
  };
  // The first call is made in any case, so the transfer is never empty and callers may use front()
  // and back().
  do {
    transfer.push_back(host.call(call));
  } while (!transfer.back().pages.empty() && moreToCome());
  return transfer;
}

void Desk::expectToScan(Way way, unsigned sheets) {
  loadFeeder(sheets);
  const Transfer transfer = scan(way);
  EXPECT_THAT(transfer.back().errors, testing::IsEmpty());
  const std::vector<Page> pages = pagesOf(transfer);
  EXPECT_EQ(pages.size(), sheets) << host.output();
  expectServed(pages);
}

void Desk::expectServed(const std::vector<Page>& pages, unsigned factor) const {
  const std::vector<simulator::ServedPage> served = scanner->pages();
  // Keeps the index below in range. It allows the scanner to have served more pages than arrived;
  // the number of pages is for the caller to check.
  ASSERT_LE(servedBefore_ + pages.size(), served.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    // Skips the pages served before the feeder was last loaded: after 3 of those, the first page
    // is compared with served[3].
    EXPECT_TRUE(isServedPage(pages[i].image, *scanner, served[servedBefore_ + i], factor));
    EXPECT_EQ(pages[i].resolution, factor * kDpi);
  }
}

void Desk::loadFeeder(unsigned sheets) {
  scanner->loadFeeder(sheets);
  sheets_ = sheets;
  // Taken at loading, so load before the scan whose pages are to be compared.
  servedBefore_ = scanner->pages().size();
}

}  // namespace test
