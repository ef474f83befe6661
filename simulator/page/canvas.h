#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <tuple>

#include "simulator/page/font.h"
#include "simulator/page/image.h"

namespace simulator {

// Each from 0 to 255.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// `from` at 0 and below, `to` at 1 and above.
Color mix(const Color& from, const Color& to, double share);

struct Box {
  double right() const { return left + width; }
  double bottom() const { return top + height; }

  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

struct TextStyle {
  double size = 0;
  double pen = 0;  // the strokes' width
  Color color{};
};

// A white sheet to draw on, with smooth edges, in units of its own whatever the pixels.
class Canvas {
 public:
  // Gives the colour at a height within one column of a picture, from 0 (top) to 1.
  using Column = std::function<Color(double y)>;

  Canvas(uint32_t width, uint32_t height, Point sheetSize);

  void fill(const Box& box, const Color& color);
  void write(std::string_view text, Point baselineStart, const TextStyle& style);
  // `columnAt` takes 0 (left) to 1.
  void paint(const Box& box, const std::function<Column(double x)>& columnAt);

  Image takeImage() { return std::move(image_); }

 private:
  // How much of each pixel a glyph covers, placed relative to the pixel of its origin.
  struct Stamp {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<float> cover;
  };

  // Glyphs are placed to this fraction of a pixel.
  static constexpr int kPhases = 3;

  const Stamp& stampOf(char character, const TextStyle& style, int phase);
  static void trace(Stamp& stamp, Point from, Point to, double pen);
  void blend(int x, int y, const Color& color, double cover);

  Image image_;
  const Point scale_;  // pixels for each unit
  std::map<std::tuple<char, double, double, int>, Stamp> stamps_;
};

}  // namespace simulator
