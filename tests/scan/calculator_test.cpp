/*
 * Checks how a request and a scanner's capabilities together settle the actual scan: the
 * resolution, who turns the page, and the area. Each test walks a table of cases and traces the
 * index of the one that fails. The first two run a fresh QTRXActualParamsCalculator for each case,
 * so nothing carries over between them; the last calls calculateScanArea() directly and passes in
 * whether the result is to be upright.
 */
#include <gtest/gtest.h>

#include <array>

#include "scan/actual_params_calculator.h"
#include "scan/session/scan_area.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

using enum QTRXDocSource;
using enum QTRXImageMode;
using enum QTRXOrientation;
using enum QTRXRotationSupport;

TEST(Calculator, TakesTheNextHigherResolutionOfTheModeAndSourceOrElseTheHighest) {
  // A mode without a set of its own falls back on the colour set of its source. GRAY from the ADF
  // asked for 1200 gets 300, the highest of 75 and 300; LINEART on the flatbed asked for 200 gets
  // 600, where the gray set would have given 200.
  const QTRXCapabilities device = {
      .resolutions = 0x800 | 0x10 | 0x8,  // 1200, 300, 200
      .fbColorResolutions = 0x85,         // 75, 150, 600
      .adfColorResolutions = 0x11,        // 75, 300
      .fbGrayResolutions = 0x8,           // 200
      .adfBwResolutions = 0x2,            // 100
  };
  // Duplex uses the feeder's sets even when no paper is in it, while AUTO goes by the paper: 200
  // becomes 300 with it and 600 without. Mode 9 has no set at either source and takes the general
  // one. 123 and 2400 are refused rather than moved to a neighbour.
  const struct {
    QTRXImageMode mode;
    QTRXDocSource source;
    bool paperInAdf;
    uint32_t asked, expected;  // 0: refused
  } cases[] = {
      {RGB, FLATBED, true, 150, 150},
      {RGB, FLATBED, true, 300, 600},
      {RGB, FLATBED, true, 100, 150},
      {GRAY, FLATBED, true, 75, 200},
      {GRAY, ADF, true, 1200, 300},
      {LINEART, FLATBED, true, 200, 600},
      {HALF_TONE, ADF, true, 75, 100},
      {RGB, DUPLEX_LONG_EDGE, false, 200, 300},
      {RGB, AUTO, true, 200, 300},
      {RGB, AUTO, false, 200, 600},
      {QTRXImageMode(9), ADF, true, 1200, 1200},
      {RGB, FLATBED, true, 123, 0},
      {RGB, FLATBED, true, 2400, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    QTRXCapabilities loaded = device;
    loaded.paperInAdf = c.paperInAdf;
    QTRXActualParamsCalculator calculator;
    const bool usable = calculator.calculate(loaded, {c.asked, c.asked, c.mode, c.source});
    EXPECT_EQ(usable ? calculator.xResolution : 0, c.expected);
    EXPECT_EQ(usable ? calculator.yResolution : 0, c.expected);
  }
}

TEST(Calculator, KnowsHowTheDocumentLiesAndWhoTurnsIt) {
  // An explicit orientation overrides the reported one, but without rotation support nothing is
  // upright. With MIXED_ROTATION the host turns only what lies above the threshold: colour at 300
  // is still left to the device and at 600 is not, while LINEART at 600 just meets its own
  // threshold.
  const struct {
    QTRXRotationSupport support;
    bool reportedUpright;
    QTRXOrientation asked;
    QTRXImageMode mode;
    uint32_t dots;
    bool upright, hostRotation;
  } cases[] = {
      {NOT_SUPPORTED, true, UPRIGHT, RGB, 600, false, false},
      {DEVICE_ROTATION, true, AsReported, RGB, 600, true, false},
      {HOST_ROTATION, true, AsReported, RGB, 75, true, true},
      {HOST_ROTATION, false, AsReported, RGB, 75, false, false},
      {HOST_ROTATION, true, SIDEWAYS, RGB, 75, false, false},
      {HOST_ROTATION, false, UPRIGHT, RGB, 75, true, true},
      {MIXED_ROTATION, true, AsReported, RGB, 300, true, false},
      {MIXED_ROTATION, true, AsReported, RGB, 600, true, true},
      {MIXED_ROTATION, true, AsReported, GRAY, 600, true, true},
      {MIXED_ROTATION, true, AsReported, LINEART, 600, true, false},
      {MIXED_ROTATION, true, AsReported, QTRXImageMode(9), 600, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    QTRXActualParamsCalculator calculator;
    // 0x91 offers 75, 300 and 600, the very values in `dots`, so no case is moved to another
    // resolution before the threshold is applied.
    ASSERT_TRUE(calculator.calculate({.resolutions = 0x91,
                                      .rotationSupport = c.support,
                                      .colorRotationThreshold = QTRXResolution::_300x300,
                                      .bwRotationThreshold = QTRXResolution::_600x600,
                                      .uprightOrientation = c.reportedUpright},
                                     {.xResolution = c.dots,
                                      .yResolution = c.dots,
                                      .imageMode = c.mode,
                                      .orientation = c.asked}));
    EXPECT_EQ(calculator.upright, c.upright);
    EXPECT_EQ(calculator.hostRotation, c.hostRotation);
  }
}

TEST(ScanArea, IsCutToTheSourceAndMeasuredFromTheRightWhenUpright) {
  using Area = std::array<uint8_t, 4>;  // x, y, width and length in inches
  // A width or length of 0 means all that is left: from x 6 of 8 inches that is 2. The sides swap
  // when the reported and the wanted orientation differ, so an 8 by 11 flatbed becomes 11 by 8.
  // Upright areas are mirrored: 8 - 1 - 3 = 4, and a start below 0 becomes 0. AUTO mirrors against
  // the feeder even when it is empty: 12 - 9 - 2 = 1, or with swapped sides 14 - 12 - 1 = 1.
  const struct {
    QTRXDocSource source;
    bool paperInAdf, reportedUpright, upright;
    Area asked, expected;
  } cases[] = {
      {FLATBED, true, false, false, {0, 0, 0, 0}, {0, 0, 8, 11}},
      {FLATBED, true, false, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {FLATBED, true, false, false, {6, 9, 0, 5}, {6, 9, 2, 2}},
      {FLATBED, true, false, false, {20, 20, 1, 1}, {8, 11, 0, 0}},
      {ADF, true, false, false, {0, 0, 0, 0}, {0, 0, 12, 14}},
      {ADF, false, false, false, {0, 0, 0, 0}, {0, 0, 8, 11}},
      {FLATBED, true, true, false, {0, 0, 0, 0}, {0, 0, 11, 8}},
      {FLATBED, true, true, true, {1, 2, 3, 4}, {4, 2, 3, 4}},
      {FLATBED, true, true, true, {6, 0, 3, 4}, {0, 0, 3, 4}},
      {FLATBED, true, false, true, {1, 0, 3, 0}, {7, 0, 3, 8}},
      {AUTO, false, true, true, {9, 0, 2, 4}, {1, 0, 2, 4}},
      {AUTO, false, false, true, {12, 0, 1, 4}, {1, 0, 1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const Inner::ScanArea area = Inner::calculateScanArea({.fbMaxWidth = {8},
                                                           .adfMaxWidth = {12},
                                                           .fbMaxLength = {11},
                                                           .adfMaxLength = {14},
                                                           .paperInAdf = c.paperInAdf,
                                                           .uprightOrientation = c.reportedUpright},
                                                          {.docSource = c.source,
                                                           .areaX = {c.asked[0]},
                                                           .areaY = {c.asked[1]},
                                                           .areaWidth = {c.asked[2]},
                                                           .areaHeight = {c.asked[3]}},
                                                          c.upright);
    // Only whole inches are compared; all inputs are whole, and the hundredths are not looked at.
    EXPECT_EQ((Area{area.x.whole, area.y.whole, area.width.whole, area.length.whole}), c.expected);
  }
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK
