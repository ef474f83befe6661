// A job that is short enough to be run once for each thing that can go wrong at each of its points,
// and what must hold whatever that is.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <functional>

#include "plugin/rig/scan_rig.h"
#include "support/test_clock.h"

namespace test {

enum class Road {
  Plain,      // raw blocks
  Encrypted,  // after a login, JPEG blocks of pages that the host must turn
};
inline constexpr Road kRoads[] = {Road::Plain, Road::Encrypted};

std::string nameOf(Way way, Road road);

enum class Previews { None, Written };

// What a script has to show for one transfer.
struct Ending {
  std::vector<size_t> pages;  // the places in the stack, from 0; each came as it should
  bool failed = false;
  Texts errors;
  Texts callBacks;
};

// All runs of a test share one host, and time stands still unless they move it.
class ShortJob : public testing::Test {
 protected:
  static constexpr unsigned kSheets = 2;
  static constexpr unsigned kBlocksInPage = 3;

  ShortJob(Way wayOfTransfer, Road roadOfBlocks);

  // Opens the source if need be, and takes the stack. The source stays open.
  Ending transfer(Previews previews = Previews::Written);

  // Takes what the host has got since the last time. Each page must be whole and in its turn, and
  // a failure must have written a key.
  Ending collect();

  // Closes the source, which must give back all that it held, and loads the stack again.
  void expectCleanClose();

  // Likewise, and in between a sheet must come through.
  void expectRecovery();

  // The pages that were sent in full before the command at this point.
  size_t pagesSentBefore(size_t point) const;

  const Way way;
  const Road road;
  const size_t pagesWanted = way == Way::Acquire ? 1 : kSheets;

  TestClock clock;
  std::atomic<unsigned> commandCount = 0;
  std::function<void(const simulator::Command&)> atCommand;  // set while no source is open
  ScanRig rig;

  // Of an undisturbed run: the commands go up to those of CloseSource.
  std::vector<simulator::Command> commands;
  size_t callBackCount = 0;

 private:
  void learnStack();
  void closeAndReload();

  std::vector<simulator::Image> stack_;
  ptrdiff_t idleDescriptors_ = 0;
  ptrdiff_t idleThreads_ = 0;
};

}  // namespace test
