// Codes a bi-level image as a JBIG stream (ITU-T T.82) of one layer and one plane.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace simulator {

inline constexpr uint32_t kUnknownHeight = 0xFFFFFFFF;

struct JbigOptions {
  // The header announces too great a height (with VLENGTH), and NEWLEN corrects it.
  struct NewLength {
    uint32_t announcedHeight = kUnknownHeight;
    // The stripe that NEWLEN precedes. Behind the last stripe, an empty one follows the marker.
    uint32_t beforeStripe = UINT32_MAX;
  };

  uint32_t stripeLines = 0;  // 0: the whole image is one stripe
  bool twoLineTemplate = false;
  bool typicalPrediction = false;

  // Stripes end with SDRST. As in the scanners, and unlike T.82, the lines above a stripe go on
  // feeding its contexts and typical prediction.
  bool resetAfterStripes = false;

  // ATMOVE: from an image line on, the adaptive pixel lies so many pixels to the left (0: at its
  // default place). The header's MX is the greatest of these.
  std::map<uint32_t, uint8_t> adaptiveMoves{};

  std::optional<NewLength> newLength{};
  std::optional<std::string> comment{};  // stands before every stripe
};

// `bits` holds `height` lines of whole bytes, the first pixel in the most significant bit, 1 for
// black. The bits past `width` do not matter.
std::vector<uint8_t> encodeJbig(std::span<const uint8_t> bits, uint32_t width, uint32_t height,
                                const JbigOptions& options = {});

}  // namespace simulator
