/*
 * Turns short outline strings into polylines and hands them out by character. The first call of
 * glyphOf runs parse, and readArc for the curves, over the whole list and fills a table with an
 * entry for each byte value; later calls only look up. Points are in units of the font size with y
 * flipped to point down. An advance includes the gap to the next letter, which textWidth takes off
 * again at the end of a text.
 */
#include "simulator/page/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

namespace simulator {
namespace {

// On a grid whose y points up, with small letters 10 high and capitals 15. The pen moves from one
// "x y" to the next, follows "(x y radiusX radiusY fromDegrees toDegrees)" and is lifted at "|".
struct Outline {
  char character;
  const char* path;
};

// In 'h', "0 15 0 0" draws the stem and "|" lifts the pen. The arc then runs from 180 degrees at
// (0, 6) over the top to 0 degrees at (8, 6), and "8 0" leads straight down to the baseline.
constexpr Outline kOutlines[] = {
    {'a', "(4.5 5 4.5 5 0 360) | 9 10 9 0"},
    {'b', "(4.5 5 4.5 5 0 360) | 0 15 0 0"},
    {'c', "(4.7 5 4.7 5 48 312)"},
    {'d', "(4.5 5 4.5 5 0 360) | 9 15 9 0"},
    {'e', "0 5.2 (4.5 5 4.5 5 2 322)"},
    {'f', "1.6 0 (4.4 12 2.8 3 180 80) | 0 10 4.8 10"},
    {'g', "(4.5 5 4.5 5 0 360) | 9 10 (4.7 -1 4.3 4 0 -150)"},
    {'h', "0 15 0 0 | (4 6 4 4 180 0) 8 0"},
    {'i', "0 0 0 10 | 0 14 0 14.4"},
    {'j', "2 10 (0 -2.5 2 2.5 0 -90) | 2 14 2 14.4"},
    {'k', "0 15 0 0 | 6.5 10 0 3.5 | 2.5 5.8 7 0"},
    {'l', "0 15 0 0"},
    {'m', "0 10 0 0 | (3.3 6.6 3.3 3.4 180 0) 6.6 0 | (9.9 6.6 3.3 3.4 180 0) 13.2 0"},
    {'n', "0 10 0 0 | (4 6 4 4 180 0) 8 0"},
    {'o', "(4.7 5 4.7 5 0 360)"},
    {'p', "(4.5 5 4.5 5 0 360) | 0 10 0 -5"},
    {'q', "(4.5 5 4.5 5 0 360) | 9 10 9 -5"},
    {'r', "0 10 0 0 | (4 5.8 4 4.2 180 82)"},
    {'s', "(3.4 7.6 3.1 2.4 28 250) (3.4 2.5 3.4 2.5 70 -158)"},
    {'t', "1.6 13.4 (4 2.4 2.4 2.4 180 290) | 0 10 4.8 10"},
    {'u', "0 10 (4 4 4 4 180 360) | 8 10 8 0"},
    {'v', "0 10 4 0 8 10"},
    {'w', "0 10 3.1 0 6.3 10 9.5 0 12.6 10"},
    {'x', "0 10 7.5 0 | 0 0 7.5 10"},
    {'y', "0 10 4.1 0 | 8 10 2.2 -5"},
    {'z', "0 10 7.5 10 0 0 7.5 0"},
    {'A', "0 0 6 15 12 0 | 2 4.8 10 4.8"},
    {'E', "8.5 15 0 15 0 0 8.5 0 | 0 7.8 7.5 7.8"},
    {'F', "8 15 0 15 0 0 | 0 7.6 7 7.6"},
    {'I', "0 15 0 0"},
    {'L', "0 15 0 0 8 0"},
    {'M', "0 0 0 15 6.5 3 13 15 13 0"},
    {'N', "0 0 0 15 10.5 0 10.5 15"},
    {'O', "(7 7.5 7 7.5 0 360)"},
    {'P', "0 0 0 15 (4.8 10.7 4.3 4.3 90 -90) 0 6.4"},
    {'R', "0 0 0 15 (4.8 10.9 4.1 4.1 90 -90) 0 6.8 | 4.8 6.8 9.2 0"},
    {'S', "(4.7 11.3 4.3 3.7 25 250) (4.7 3.8 4.7 3.8 70 -160)"},
    {'T', "0 15 10 15 | 5 15 5 0"},
    {'W', "0 15 4 0 8.5 15 13 0 17 15"},
    {'0', "(4.7 7.5 4.7 7.5 0 360)"},
    {'1', "0 12 4.2 15 4.2 0"},
    {'2', "(4.4 10.8 4.2 4.2 165 -40) 0 0 9 0"},
    {'3', "(4.3 11.4 3.9 3.6 155 -90) (4.3 3.9 4.4 3.9 90 -160)"},
    {'4', "7.5 0 7.5 15 0 4 10 4"},
    {'5', "8.2 15 1.8 15 (4.3 4.8 4.7 4.8 135 -150)"},
    {'6', "6.4 15 (4.6 4.6 4.6 4.6 148 510)"},
    {'7', "0 15 9 15 2.8 0"},
    {'8', "(4.5 11.5 3.8 3.5 0 360) | (4.5 4 4.5 4 0 360)"},
    {'9', "2.8 0 (4.6 10.4 4.6 4.6 -32 330)"},
    {'.', "0 0 0 0.4"},
    {',', "0.8 0.5 0 -2.5"},
    {'^', "6 0 6 15 | 0 9 6 15 12 9"},
};

// Capitals of 15 thus reach 0.75 of the size and tails at -5 reach 0.25 below the baseline, the
// same shares that Canvas::stampOf sets aside. A taller outline could be cut off there.
constexpr double kGridPerSize = 20;
constexpr double kLetterGap = 3.2 / kGridPerSize;
constexpr double kBlankAdvance = 5.5 / kGridPerSize;
constexpr double kDegreesPerStep = 10;

Point fromGrid(double x, double y) { return {x / kGridPerSize, -y / kGridPerSize}; }

void readArc(std::istream& path, std::vector<Point>& stroke) {
  double x, y, radiusX, radiusY, from, to;
  char bracket;
  path >> bracket >> x >> y >> radiusX >> radiusY >> from >> to >> bracket;
  // A full circle takes 36 steps and 37 points, the last closing the ring. An end below the start
  // runs clockwise. The two angles must differ, as zero steps would lead to 0 / 0.
  const int steps = static_cast<int>(std::ceil(std::abs(to - from) / kDegreesPerStep));
  for (int i = 0; i <= steps; ++i) {
    const double angle = (from + (to - from) * i / steps) * std::numbers::pi / 180;
    // Points join the current stroke, so a straight line links the arc to whatever came before it,
    // like the bar of 'e'.
    stroke.push_back(fromGrid(x + radiusX * std::cos(angle), y + radiusY * std::sin(angle)));
  }
}

Glyph parse(const char* text) {
  // Starts with one empty stroke, so that back() is valid before the first point.
  Glyph glyph{.strokes = {{}}};
  std::istringstream path(text);
  // Skipping blanks first lets the end of the text show before another point is read.
  while (!(path >> std::ws).eof()) {
    if (path.peek() == '|') {
      path.ignore();
      glyph.strokes.emplace_back();
    } else if (path.peek() == '(') {
      readArc(path, glyph.strokes.back());
    } else {
      double x, y;
      path >> x >> y;
      glyph.strokes.back().push_back(fromGrid(x, y));
    }
  }
  for (const auto& stroke : glyph.strokes) {
    // The rightmost point decides: 'l' lies at x = 0 and advances by the gap alone, 3.2 / 20 =
    // 0.16.
    for (const Point& point : stroke) glyph.advance = std::max(glyph.advance, point.x + kLetterGap);
  }
  return glyph;
}

}  // namespace

// The table is built inside a static's initialiser, which C++ runs once even if several threads
// call at the same time.
const Glyph& glyphOf(char character) {
  // Never destroyed: a scanner's thread may still be drawing when the process ends.
  static const auto* const glyphs = [] {
    auto* all = new std::array<Glyph, UINT8_MAX + 1>;
    // Every entry starts as a blank without strokes, 0.275 wide; the outlines then replace their
    // own.
    all->fill({.advance = kBlankAdvance});
    for (const Outline& outline : kOutlines) (*all)[outline.character] = parse(outline.path);
    return all;
  }();
  // A plain char may be signed; without the cast, bytes from 128 up could give a negative index.
  return (*glyphs)[static_cast<uint8_t>(character)];
}

double textWidth(std::string_view text, double size) {
  // Starts one gap short because none follows the last letter. An empty text therefore has a
  // slightly negative width.
  double width = -kLetterGap;
  for (const char character : text) width += glyphOf(character).advance;
  return width * size;
}

}  // namespace simulator
