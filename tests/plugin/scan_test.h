// What the tests that scan have in common.
#pragma once

#include <gmock/gmock.h>

#include "plugin/rig/hasty_clock.h"
#include "plugin/rig/scan_rig.h"

namespace test {

using simulator::Opcode;
using testing::ElementsAre;
using testing::IsEmpty;

inline constexpr char kFeeder[] = "dsm:SetPaperSource('ADF') dsm:SetResolution(100) ";

struct ScanTest : testing::Test {
  HastyClock clock;
  simulator::Settings settings = smallScanner();
};

struct EachWay : ScanTest, testing::WithParamInterface<Way> {
  const Way way = GetParam();
};

inline std::string wayName(const testing::TestParamInfo<Way>& info) { return nameOf(info.param); }

// The host has exactly so many pages: those that the scanner began from `first` on, untouched.
inline void expectServedPages(const ScanRig& rig, size_t count, size_t first = 0) {
  ASSERT_EQ(rig.pages().size(), count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(difference(imageOf(*rig.pages()[i]), rig.served(first + i)), 0) << "page " << i;
  }
}

inline size_t countOf(const ScanRig& rig, Opcode opcode) {
  const std::vector<Opcode> opcodes = rig.scanner.opcodes();
  return size_t(std::count(opcodes.begin(), opcodes.end(), opcode));
}

}  // namespace test
