#pragma once

#include <gmock/gmock.h>

#include "mdns/rig.h"

namespace mdns {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fails when the responder has logged that its own bookkeeping is wrong.
struct CheckedRig : Rig {
  using Rig::Rig;
  ~CheckedRig() {
    shutDown();
    EXPECT_THAT(inconsistencies(), IsEmpty());
  }
};

struct RigTest : ::testing::Test, CheckedRig {};

}  // namespace mdns
