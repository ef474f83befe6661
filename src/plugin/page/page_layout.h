// The geometry of a page and of its preview, and the limits that both must keep.
#pragma once

#include <cstdint>

#include "plugin/page/bitmap.h"
#include "plugin/scan_kit.h"

namespace plugin {

inline constexpr uint32_t kLongestSide = 40000;       // pixels
inline constexpr uint64_t kMemoryLimit = 0x60000000;  // bytes that a 32-bit process can spare

// The two ways of scanning differ in how they round a page's size and its preview's lines.
enum class Pipeline { SinglePage, MultiPage };

// A page as it is assembled: enlarged to the resolution that the script asked for, not yet turned.
struct PageLayout {
  uint32_t xFactor() const { return 1u << xExponent; }
  uint32_t yFactor() const { return 1u << yExponent; }
  bool isEnlarged() const { return xExponent != 0 || yExponent != 0; }

  // The same page, as wide as lines of `scannedWidth` pixels make it.
  PageLayout withScannedWidth(uint32_t scannedWidth) const;

  ImageFormat format = ImageFormat::Rgb24;
  Size size;
  uint32_t resolution = 0;  // dots per inch, never 0
  uint32_t xExponent = 0;   // the device's lines are enlarged by 2 to these powers
  uint32_t yExponent = 0;
  bool needRotateImageOnHost = false;  // the device leaves a quarter turn to the plug-in
};

PageLayout layOutPage(const QTRXScanParameters& requested, const QTRXActualParameters& actual,
                      uint32_t requestedDpi, Pipeline pipeline);

// 1 to 4 for the ratios 2, 4, 8 and 16. Pages are enlarged by no other, so any other gives 0.
uint32_t MapScanEnum(uint32_t ratio);

// The error key of a page that is too small, or too large for a 32-bit process. Otherwise null.
const char* sizeRefusal(const PageLayout& page);

// How many such pages a 32-bit process can hold: at least one, if its size is not refused.
uint64_t pagesThatFit(const PageLayout& page);

// The size that the script asked for. Where that has a side of 0 the host's rules for previews
// decide, and where its width would break the limits of a page it is the page's own size.
Size previewSizeOf(const PageLayout& page, Size asked = {});

}  // namespace plugin
