// A small geometric typeface, drawn with a round pen.
#pragma once

#include <string_view>
#include <vector>

namespace simulator {

struct Point {
  double x = 0;
  double y = 0;
};

// In units of the font size, from the left end of the baseline; y points down.
struct Glyph {
  std::vector<std::vector<Point>> strokes;
  double advance = 0;
};

// There are small letters, digits, some capitals and some signs; '^' is an arrow that points up.
// Any other character is a blank.
const Glyph& glyphOf(char character);

double textWidth(std::string_view text, double size);

}  // namespace simulator
