// The scan jobs that stand for all: any two of colour mode, coding, enlargement, host rotation and
// duplex meet in every combination.
#pragma once

#include "desk.h"

namespace test {

enum class Coded { Raw, Planes, Compressed };
enum class Sides { Front, ShortEdge, LongEdge };

struct Job {
  std::string name() const;

  simulator::Settings settings() const;
  // Opens the source, sets it up, scans kSheets sheets and closes it.
  Transfer scan(Desk& desk, Way way) const;

  static constexpr unsigned kSheets = 2;

  simulator::ColorMode mode;
  Coded coded;
  unsigned factor;
  simulator::Rotation rotation;
  Sides sides;
};

class EveryJob : public testing::TestWithParam<Job> {};

}  // namespace test
