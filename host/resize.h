// The two filters of rsTransformations::CreateResized. Both images have at least one pixel. Either
// filter throws when memory is short.
#pragma once

#include "imaging/image_view.h"

namespace host {

// The target has the source's depth, or is grey for a source in black and white.
void resizeByAverage(const imaging::SourceImage& source, const imaging::TargetImage& target);

// The target has the source's depth. The top left pixels of the two coincide.
void resizeLinearly(const imaging::SourceImage& source, const imaging::TargetImage& target);

}  // namespace host
