/*
 * Runs one short scan again and again on a single host and judges what each run leaves behind. The
 * constructor first learns how the pages look when nothing disturbs them, then notes the idle
 * threads and descriptors, then records the commands of an undisturbed run of the way under test.
 * After that a test disturbs transfer(), whose pages collect() matches with the learned stack. It
 * ends with expectCleanClose() or expectRecovery(), which both go through closeAndReload() and so
 * start the next run from the same state.
 */
#include "plugin/short_job.h"

#include <algorithm>

#include "crypto/interface.h"
#include "support/process_usage.h"

namespace test {
namespace {

using simulator::Command;
using simulator::Opcode;

// The bound is on the mean sample distance from difference(), and applies only while the stack is
// learned.
constexpr double kJpegTolerance = 12;

// `transfer` gives up at the first call that brings nothing.
constexpr char kScript[] = R"(
  local got = {}

  function take()
    local pages = got
    got = {}
    return pages
  end

  local function keep(page)
    got[#got + 1] = page
    return page
  end

  local ways = {}
  function ways.Acquire(out) keep(dsm:Acquire(out)) end
  function ways.GetImage(out) while keep(dsm:GetImage(out)) do end end
  function ways.GetAllImages(out) got = dsm:GetAllImages(out) or got end
  function ways.GetNextImage(out)
    if not dsm:StartGetAllImages(out) then return end
    if meanwhile then meanwhile() end
    while keep(dsm:GetNextImage()) do end
  end

  function transfer(out)
    local ready = dsm:OpenSource(1) and dsm:SetPaperSource('ADF') and dsm:SetResolution(100)
      and dsm:SetLoginPassword('ACCOUNTING', 'USER', 'alice', 'secret')
    if not ready or way ~= 'Acquire' and not dsm:InitTransfer() then return end
    ways[way](out)
    if way ~= 'Acquire' then dsm:CloseTransfer() end
  end
)";

simulator::Settings scannerFor(Road road, unsigned sheets, unsigned blocksInPage) {
  constexpr uint16_t kLinesInPage = 48;
  // With 3 blocks in a page each has 48 / 3 = 16 lines, so the block count should divide 48. Each
  // sheet is distinct, because collect() tells the pages apart by their pixels alone.
  simulator::Settings settings = {
      .model = {.width = 576, .feederLength = 576, .resolutions = {100}},
      .paper = {.sheets = sheets, .noise = 8, .distinctPages = sheets},
      .coding = {.blockLines = uint16_t(kLinesInPage / blocksInPage)},
      .keepRecord = false};
  if (road == Road::Encrypted) {
    settings.model.rotation = simulator::Rotation::Host;
    settings.coding.jpeg.emplace();
    settings.security = {.encryptBlocks = true, .account = simulator::Account()};
  }
  return settings;
}

}  // namespace

std::string nameOf(Way way, Road road) {
  return std::string(nameOf(way)) + (road == Road::Plain ? "Plain" : "Encrypted");
}

ShortJob::ShortJob(Way wayOfTransfer, Road roadOfBlocks)
    : way(wayOfTransfer), road(roadOfBlocks), rig(scannerFor(road, kSheets, kBlocksInPage)) {
  rig.run(kScript);
  learnStack();
  // Counted after a whole scan and its close, so whatever the first scan leaves in place for good
  // belongs to the idle state.
  idleDescriptors_ = openDescriptors();
  idleThreads_ = runningThreads();

  rig.run(std::string("way = '") + nameOf(way) + "'");
  // This handler stays for the life of the rig; tests exchange only `atCommand`, which may be
  // empty.
  rig.scanner.onCommand([this](const Command& command) {
    commandCount = command.number;
    if (atCommand) atCommand(command);
  });
  atCommand = [this](const Command& command) { commands.push_back(command); };
  const Ending undisturbed = transfer();
  EXPECT_EQ(undisturbed.pages.size(), pagesWanted);
  callBackCount = undisturbed.callBacks.size();
  // The close sends commands too. They are still recorded, since `atCommand` is dropped only after
  // the scanner has seen the disconnect.
  closeAndReload();
}

// Later pages are compared with these exactly, which JPEG allows with no others.
void ShortJob::learnStack() {
  std::vector<simulator::ServedPage> served;
  rig.scanner.onPage([&](const simulator::ServedPage& page) { served.push_back(page); });
  EXPECT_EQ(rig.run("way = 'GetAllImages' transfer() return take()"), "{page, page}");
  for (const RasterSlab* page : rig.pages()) stack_.push_back(imageOf(*page));
  rig.releasePages();
  closeAndReload();
  // The handler refers to the local `served`, so it must be gone before this function returns.
  rig.scanner.onPage(nullptr);

  for (size_t i = 0; i < stack_.size(); ++i) {
    EXPECT_LE(difference(stack_[i], rig.scanner.uprightImage(served.at(i))),
              road == Road::Plain ? 0 : kJpegTolerance);
  }
}

Ending ShortJob::transfer(Previews previews) {
  EXPECT_EQ(rig.run(previews == Previews::Written ? "transfer(out)" : "transfer()"), "");
  return collect();
}

Ending ShortJob::collect() {
  Ending ending = {.errors = rig.takeErrors(), .callBacks = rig.takeCallBacks()};
  rig.takeLog();
  ending.failed = std::ranges::any_of(
      ending.callBacks, [](const std::string& text) { return text.ends_with(":FAIL"); });
  EXPECT_TRUE(!ending.failed || !ending.errors.empty()) << "a failure without a key";
  EXPECT_THAT(ending.errors, testing::Each(testing::HasSubstr("##err_")));

  // take() empties the script's list as it hands the pages over, so the next collect() sees only
  // newer ones.
  rig.run("return take()");
  auto next = stack_.begin();
  for (const RasterSlab* page : rig.pages()) {
    const simulator::Image image = imageOf(*page);
    // The search goes on from the last match and never back. The second sheet alone gives {1}; the
    // second followed by the first fails, as does a sheet that comes twice.
    next = std::find_if(next, stack_.end(),
                        [&](const auto& sheet) { return difference(image, sheet) == 0; });
    if (next == stack_.end()) {
      ADD_FAILURE() << "a page that is damaged or out of order";
      break;
    }
    ending.pages.push_back(size_t(next++ - stack_.begin()));
  }
  rig.releasePages();
  return ending;
}

void ShortJob::expectCleanClose() {
  closeAndReload();
  EXPECT_EQ(crypto::storedKeyCount(), 0u);
  EXPECT_EQ(crypto::openSessionCount(), 0u);
  EXPECT_TRUE(threadsFallTo(idleThreads_));
  EXPECT_TRUE(descriptorsFallTo(idleDescriptors_));
}

void ShortJob::expectRecovery() {
  expectCleanClose();
  // `commands` stays that of the undisturbed run, because the close has already cleared
  // `atCommand`.
  rig.scanner.loadFeeder(1);
  EXPECT_EQ(transfer(Previews::None).pages.size(), 1u) << "in the next scan";
  closeAndReload();
}

size_t ShortJob::pagesSentBefore(size_t point) const {
  // A page counts once its last block, number kBlocksInPage, has been asked for. `point` must not
  // exceed the number of recorded commands.
  return size_t(std::count_if(commands.begin(), commands.begin() + point, [](const Command& sent) {
    return sent.opcode == Opcode::ReadImage && sent.block == kBlocksInPage;
  }));
}

void ShortJob::closeAndReload() {
  // The script's hooks go first, so that they cannot disturb the close itself.
  rig.run("hook, meanwhile = nil dsm:CloseSource()");
  EXPECT_TRUE(rig.scanner.waitForDisconnect());
  rig.run("if not dsm:GetSources() then dsm = OpenDSM() end");
  // Only after the disconnect may the callback change, since a connection that is still open could
  // be calling it.
  atCommand = nullptr;
  rig.scanner.whileStalled(nullptr);
  rig.scanner.clearFaults();
  rig.scanner.loadFeeder(kSheets);
  // Drains what the close reported, which would otherwise count towards the next transfer, and
  // holds it to the same rules.
  collect();
}

}  // namespace test
