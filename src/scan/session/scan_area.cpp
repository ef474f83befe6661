/*
 * Turns the requested rectangle into one that fits the source. calculateScanArea picks the limits
 * of flatbed or feeder, aligns them with the scan's orientation, fills in missing sizes, converts
 * x for an upright scan and clips last. The arithmetic is unsigned, so the offsets are capped
 * before they are subtracted from the limits.
 */
#include "scan/session/scan_area.h"

#include <algorithm>
#include <utility>

#include "scan/log.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

// All lengths here are in units of 1/1200 inch.
struct Limits {
  uint32_t width;
  uint32_t length;
};

uint32_t offsetFromTheRight(uint32_t x, uint32_t width, uint32_t ownLimit, uint32_t otherLimit,
                            QTRXDocSource source) {
  uint32_t edge = ownLimit;
  // The device may yet choose the other, wider source.
  if (source == QTRXDocSource::AUTO && ownLimit < x && ownLimit < otherLimit) {
    KF_SCAN_LOG(Warn,
                "WARNING! QTRXSessionImpl::open: x offset (%u) is out of scanner width (%u) and "
                "will be offsetted and/or cropped",
                x, ownLimit);
    edge = otherLimit;
  }
  // With an edge of 10200, x 1200 and width 6000 the offset is 10200 - 7200 = 3000. An area that
  // reaches past the edge gets 0.
  const uint32_t offset = edge - std::min(edge, x + width);
  KF_SCAN_LOG(
      Info,
      "WARNING! QTRXSessionImpl::open: new value of x offset converted to right-top corner is %u",
      offset);
  return offset;
}

// A size of 0 asks for the full limit.
uint32_t orLimit(QTRXInches size, uint32_t limit) {
  return size.units() != 0 ? size.units() : limit;
}

}  // namespace

ScanArea calculateScanArea(const QTRXCapabilities& device, const QTRXScanParameters& parameters,
                           bool upright) {
  Limits own = {device.fbMaxWidth.units(), device.fbMaxLength.units()};
  Limits other = {device.adfMaxWidth.units(), device.adfMaxLength.units()};
  // AUTO with paper loaded is thus measured against the feeder.
  if (parameters.docSource != QTRXDocSource::FLATBED && device.paperInAdf) std::swap(own, other);
  if (device.uprightOrientation != upright) {
    std::swap(own.width, own.length);
    std::swap(other.width, other.length);
  }

  const uint32_t width = orLimit(parameters.areaWidth, own.width);
  const uint32_t length = orLimit(parameters.areaHeight, own.length);
  uint32_t x = parameters.areaX.units();
  if (upright) x = offsetFromTheRight(x, width, own.width, other.width, parameters.docSource);
  // Capped before the width is: x 9000 with width 6000 and limit 10200 leaves min(6000, 1200) =
  // 1200. With x above the limit, own.width - x would wrap around.
  x = std::min(x, own.width);
  const uint32_t y = std::min(parameters.areaY.units(), own.length);
  return {QTRXInches::fromUnits(x), QTRXInches::fromUnits(y),
          QTRXInches::fromUnits(std::min(width, own.width - x)),
          QTRXInches::fromUnits(std::min(length, own.length - y))};
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
