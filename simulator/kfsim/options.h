// The command line of kfsim.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "simulator/fault.h"
#include "simulator/settings.h"

namespace simulator {

struct Options {
  Settings settings{
      .address = "127.0.0.1",
      // As most scanners bind their duplex pages, and as the example picks by default.
      .paper = {.refill = true, .longEdge = true},
      .coding = {.jpeg = JpegOptions{}, .jbig = JbigOptions{.typicalPrediction = true}},
      .timing = {.pressStartAfter = 0},
      .keepRecord = false};
  std::vector<std::pair<Fault, When>> faults;
  std::string saveFolder;
  bool verbose = false;
  bool help = false;
};

// Throws std::invalid_argument, with a text for the user.
Options parseOptions(std::span<const char* const> arguments);

std::string helpText();

}  // namespace simulator
