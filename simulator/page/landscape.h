#pragma once

#include "simulator/page/canvas.h"

namespace simulator {

// Paints mountains over a lake. The seed chooses their shape and the time of day.
void paintLandscape(Canvas& canvas, const Box& box, unsigned seed);

}  // namespace simulator
