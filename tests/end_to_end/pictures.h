// Reads the files that a scan leaves, and compares them with what the scanner served.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "simulator/scanner.h"

namespace test {

using simulator::Image;

// Both take the contents of a file. A malformed one throws, or ends the program.
Image decodePnm(const std::string& file);
Image decodeJpeg(const std::string& file);

// Whether `page` is the served one, upright and `factor` times as large. Every sample counts: it is
// exact, but for the rounding of a JPEG decoder; in an enlarged page it lies between the served
// samples around it.
testing::AssertionResult isServedPage(const Image& page, const simulator::Scanner& scanner,
                                      const simulator::ServedPage& served, unsigned factor = 1);

// Of the same size and mode, and no sample off by more than `tolerance`.
testing::AssertionResult isAlike(const Image& page, const Image& expected, int tolerance);

// Whether `preview` shows `page`, at whatever size.
testing::AssertionResult isPreviewOf(const Image& preview, const Image& page);

}  // namespace test
