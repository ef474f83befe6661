// The start and the exit when memory runs out.
#include <gmock/gmock.h>

#include <memory>
#include <set>

#include "mdns/responder.h"
#include "support/network_namespace.h"
#include "support/process_usage.h"
#include "support/scarce_memory.h"
#include "support/test_clock.h"

namespace mdns {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Shortage = test::ScarceMemory::Shortage;

// Each round grants one allocation more than the last, until a whole start and exit gets by
// without running out. So the shortage strikes at each allocation on the way in turn, in both
// kinds.
TEST(ShortOfMemory, StartFailsOrGoesWithoutAnInterfaceAndNoSocketIsLeft) {
  const test::NetworkNamespace network;
  network.ip("link add one type veth peer name two");
  network.ip("address add 10.1.0.1/24 dev one");
  network.ip("address add 10.2.0.1/24 dev two");
  network.ip("link set one up");
  network.ip("link set two up");

  test::TestClock clock;
  PlatformSupport system;
  const auto m = std::make_unique<mDNS>();
  const auto descriptors = test::openDescriptors();
  std::set<std::pair<Status, size_t>> outcomes;  // each with its number of interfaces

  for (const Shortage shortage : {Shortage::Once, Shortage::Lasting}) {
    bool ranOut = true;
    for (size_t granted = 0; ranOut; ++granted) {
      test::ScarceMemory memory;
      memory.runOutAfter(granted, shortage);
      const Status status = mDNS_Init(*m, system, {}, false, nullptr, nullptr);
      const size_t interfaces = system.interfaces.size();
      if (status == StatusOk) {
        // This gives the exit something to log.
        clock.setWallTime(platform::wallTime() - std::chrono::seconds(1));
        // A failed start gets no exit, so it has to have closed by itself whatever it had opened.
        mDNS_StartExit(*m);
        mDNS_FinalExit(*m);
      }
      // Memory must be back before the set grows and the descriptors are counted, since both may
      // allocate.
      ranOut = memory.replenish();
      outcomes.emplace(status, interfaces);
      ASSERT_EQ(test::openDescriptors(), descriptors) << "with " << granted << " allocations";
    }
  }
  // The set sorts by status, then by number of interfaces, and drops repeats, so this lists the
  // distinct outcomes over all rounds: a failed start leaves no interface, and a successful one
  // may lack one or both.
  EXPECT_THAT(outcomes, ElementsAre(Pair(StatusUnknown, 0), Pair(StatusOk, 0), Pair(StatusOk, 1),
                                    Pair(StatusOk, 2)));
}

}  // namespace
}  // namespace mdns
