// Turning and mirroring of images of 1, 8 or 24 bits per pixel.
#pragma once

#include "imaging/image_view.h"

namespace imaging {

// Turns go counter-clockwise.
enum class Reorientation { None, Turn90, Turn180, Turn270, LeftToRight, TopToBottom };

constexpr bool swapsSides(Reorientation change) {
  return change == Reorientation::Turn90 || change == Reorientation::Turn270;
}

// The source has at least one pixel. The target has its depth and the size that the change gives,
// and does not overlap it. Whatever follows the last pixel of a target line keeps its value.
void reorient(const SourceImage& source, Reorientation change, const TargetImage& target);

}  // namespace imaging
