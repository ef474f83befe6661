#include <sched.h>
#include <sys/mount.h>

#include <lua.hpp>
#include <tuple>

#include "plugin/short_job.h"
#include "support/scarce_memory.h"

namespace test {
namespace {

using Shortage = ScarceMemory::Shortage;
using testing::Contains;
using testing::StartsWith;

TEST(ScarceMemory, ReachesOperatorNew) {
  ScarceMemory memory;
  memory.runOutAfter(0, Shortage::Once);
  EXPECT_THROW(operator delete(operator new(1)), std::bad_alloc);
}

struct MemoryCase {
  Way way;
  Road road;
  Shortage shortage;
};

constexpr MemoryCase kMemoryCases[] = {
    {Way::GetImage, Road::Encrypted, Shortage::Once},
    {Way::GetNextImage, Road::Plain, Shortage::Once},
    {Way::Acquire, Road::Plain, Shortage::Lasting},
    {Way::GetAllImages, Road::Plain, Shortage::Lasting},
    {Way::GetNextImage, Road::Plain, Shortage::Lasting},
};

// A job allocates more than a thousand times, so several tests share its points.
constexpr size_t kShares = 3;

struct MemorySweep : testing::WithParamInterface<std::tuple<MemoryCase, size_t>>, ShortJob {
  MemorySweep() : ShortJob(kind().way, kind().road) {
    rig.run("function job() transfer(out) dsm:CloseSource() end");
  }

  static MemoryCase kind() { return std::get<MemoryCase>(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Of, MemorySweep,
                         testing::Combine(testing::ValuesIn(kMemoryCases),
                                          testing::Range<size_t>(0, kShares)),
                         [](const auto& test) {
                           const MemoryCase& kind = std::get<MemoryCase>(test.param);
                           return nameOf(kind.way, kind.road) +
                                  (kind.shortage == Shortage::Once ? "Once" : "Lasting") +
                                  std::to_string(std::get<size_t>(test.param));
                         });

TEST_P(MemorySweep, AFailedAllocationIsReportedOrDoesNoHarm) {
  ScarceMemory memory;
  size_t reported = 0;
  bool ranOut = true;
  for (size_t granted = std::get<size_t>(GetParam()); ranOut && !HasFailure(); granted += kShares) {
    SCOPED_TRACE(testing::Message() << "after " << granted << " allocations");
    lua_getglobal(rig.lua(), "job");
    memory.runOutAfter(granted, kind().shortage);
    const Watchdog watchdog("job() to return");
    const bool scriptDied = lua_pcall(rig.lua(), 0, 0, 0) != LUA_OK;
    ranOut = memory.replenish();
    if (scriptDied) {
      EXPECT_STREQ(lua_tostring(rig.lua(), -1), "not enough memory");
      lua_pop(rig.lua(), 1);
    }

    const Ending ending = collect();
    if (ending.pages.size() == pagesWanted) {
      expectCleanClose();
    } else {
      EXPECT_TRUE(scriptDied || !ending.errors.empty()) << "pages are missing without a word";
      reported += std::ranges::count(ending.errors, "Error:##err_no_memory##");
      expectRecovery();
    }
  }
  EXPECT_GT(reported, 0u);
}

// A disk of a few blocks in place of a folder, for this thread and those that it starts. A user
// other than root can make one only under `unshare --map-root-user`, as scripts/test arranges.
class TinyDisk {
 public:
  TinyDisk(const TempFolder& folder, size_t freeBlocks) : path_(folder.path()) {
    // A size of 0 would mean no limit, so one more block is made and taken.
    const std::string size = "nr_blocks=" + std::to_string(freeBlocks + 1);
    const bool isApart = unshare(CLONE_NEWNS) == 0;
    // This fails in a chroot that is no mount point; the disk may then be seen outside for a while.
    if (isApart) mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (!isApart || mount("tiny", path_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot make a disk");
    }
    writeFile(folder / "filler", "full");
  }

  // A file that is still open keeps it busy.
  ~TinyDisk() { EXPECT_EQ(umount(path_.c_str()), 0); }

 private:
  const std::filesystem::path path_;
};

struct DiskSweep : testing::WithParamInterface<Way>, ShortJob {
  DiskSweep() : ShortJob(GetParam(), Road::Plain) {}
};
INSTANTIATE_TEST_SUITE_P(Of, DiskSweep, testing::ValuesIn(kWays),
                         [](const auto& test) { return nameOf(test.param); });

TEST_P(DiskSweep, AFullDiskEndsAJobButCostsASinglePageOnlyItsPreviews) {
  const bool isJob = way == Way::GetAllImages || way == Way::GetNextImage;
  const auto complaint = Contains(StartsWith("Error:##err_write_file##"));
  bool ranOut = true;
  for (size_t freeBlocks = 0; ranOut && !HasFailure(); ++freeBlocks) {
    SCOPED_TRACE(testing::Message() << "with " << freeBlocks << " free blocks");
    const TinyDisk disk(rig.previews, freeBlocks);
    const Ending ending = transfer();
    ranOut = testing::Matches(complaint)(ending.errors);
    EXPECT_TRUE(ranOut || freeBlocks > 0);
    if (ranOut && isJob) {
      EXPECT_TRUE(ending.failed);
      EXPECT_LT(ending.pages.size(), pagesWanted);
    } else {
      EXPECT_EQ(ending.pages.size(), pagesWanted);
    }
    expectRecovery();
  }
}

}  // namespace
}  // namespace test
