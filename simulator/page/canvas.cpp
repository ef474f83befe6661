/*
 * Draws shapes, text and pictures into 8-bit RGB samples, converting sheet units to pixels with a
 * separate scale for each axis. fill, write and paint all end in blend, which mixes a colour into
 * one pixel by the share covered and ignores pixels outside the image. For text, stampOf
 * rasterises a glyph once through trace and keeps the result for reuse. Taking the image moves the
 * samples out, so that comes after all drawing.
 */
#include "simulator/page/canvas.h"

#include <algorithm>
#include <cmath>

namespace simulator {
namespace {

int roundDown(double value) { return static_cast<int>(std::floor(value)); }
int roundUp(double value) { return static_cast<int>(std::ceil(value)); }
int nearest(double value) { return static_cast<int>(std::lround(value)); }

// How much of a pixel lies between two edges.
double overlap(int pixel, double from, double to) {
  // Pixel 4 spans 4 to 5, so with edges at 4.25 and 10 it gives 5 - 4.25 = 0.75.
  return std::min(pixel + 1.0, to) - std::max<double>(pixel, from);
}

double distanceToSegment(Point point, Point from, Point to) {
  const Point along{to.x - from.x, to.y - from.y};
  const Point offset{point.x - from.x, point.y - from.y};
  // The lower bound avoids 0 / 0 when both ends coincide; the result is then the distance to that
  // point.
  const double squaredLength = std::max(along.x * along.x + along.y * along.y, 1e-12);
  const double share =
      std::clamp((offset.x * along.x + offset.y * along.y) / squaredLength, 0.0, 1.0);
  const Point gap{offset.x - share * along.x, offset.y - share * along.y};
  return std::sqrt(gap.x * gap.x + gap.y * gap.y);
}

}  // namespace

Color mix(const Color& from, const Color& to, double share) {
  if (share <= 0) return from;
  if (share >= 1) return to;
  return {from.red + (to.red - from.red) * share, from.green + (to.green - from.green) * share,
          from.blue + (to.blue - from.blue) * share};
}

Canvas::Canvas(uint32_t width, uint32_t height, Point sheetSize)
    : image_(width, height, ColorMode::Color), scale_{width / sheetSize.x, height / sheetSize.y} {
  std::fill(image_.bytes.begin(), image_.bytes.end(), uint8_t{UINT8_MAX});
}

void Canvas::fill(const Box& box, const Color& color) {
  const Point from{box.left * scale_.x, box.top * scale_.y};
  const Point to{box.right() * scale_.x, box.bottom() * scale_.y};
  for (int y = roundDown(from.y); y < to.y; ++y) {
    for (int x = roundDown(from.x); x < to.x; ++x) {
      blend(x, y, color, overlap(x, from.x, to.x) * overlap(y, from.y, to.y));
    }
  }
}

void Canvas::write(std::string_view text, Point baselineStart, const TextStyle& style) {
  const int baseline = nearest(baselineStart.y * scale_.y);
  double position = baselineStart.x;
  for (const char character : text) {
    // Counted in thirds of a pixel: 10.4 pixels become 31 thirds, which is pixel 10 at phase 1.
    const int origin = nearest(position * scale_.x * kPhases);
    const Stamp& stamp = stampOf(character, style, origin % kPhases);
    const float* cover = stamp.cover.data();
    for (int y = 0; y < stamp.height; ++y) {
      for (int x = 0; x < stamp.width; ++x, ++cover) {
        if (*cover == 0) continue;
        blend(origin / kPhases + stamp.left + x, baseline + stamp.top + y, style.color, *cover);
      }
    }
    // The unrounded position is carried on, so rounding errors do not add up along a line.
    position += glyphOf(character).advance * style.size;
  }
}

void Canvas::paint(const Box& box, const std::function<Column(double x)>& columnAt) {
  // Edges are rounded to whole pixels, so a picture has no blended border. Samples are then taken
  // at pixel centres: a width of 4 asks for columns 0.125, 0.375, 0.625 and 0.875.
  const int left = nearest(box.left * scale_.x);
  const int top = nearest(box.top * scale_.y);
  const int width = nearest(box.right() * scale_.x) - left;
  const int height = nearest(box.bottom() * scale_.y) - top;
  for (int x = 0; x < width; ++x) {
    const Column column = columnAt((x + 0.5) / width);
    for (int y = 0; y < height; ++y) blend(left + x, top + y, column((y + 0.5) / height), 1);
  }
}

const Canvas::Stamp& Canvas::stampOf(char character, const TextStyle& style, int phase) {
  // Colour is not part of the key, because a stamp holds cover only and write adds the colour.
  // References into a std::map survive later insertions.
  const auto [entry, isNew] = stamps_.try_emplace({character, style.size, style.pen, phase});
  Stamp& stamp = entry->second;
  if (!isNew) return stamp;

  constexpr double kAscent = 0.75;
  constexpr double kDescent = 0.25;
  const Glyph& glyph = glyphOf(character);
  const Point size{style.size * scale_.x, style.size * scale_.y};
  const double pen = style.pen * std::min(scale_.x, scale_.y);
  // Half the pen plus a pixel leaves room for the soft edge that trace draws.
  const int margin = roundUp(pen / 2) + 1;
  stamp.left = -margin;
  stamp.top = -roundUp(kAscent * size.y) - margin;
  stamp.width = roundUp(glyph.advance * size.x) + 2 * margin;
  // top is negative, so subtracting it adds the rows above the baseline. At 20 pixels and a pen of
  // 2, the margin is 2, top is -17 and the height 5 + 2 + 17 = 24.
  stamp.height = roundUp(kDescent * size.y) + margin - stamp.top;
  stamp.cover.resize(static_cast<size_t>(stamp.width) * stamp.height);

  const auto place = [&](Point point) {
    return Point{point.x * size.x + static_cast<double>(phase) / kPhases - stamp.left,
                 point.y * size.y - stamp.top};
  };
  for (const auto& stroke : glyph.strokes) {
    for (size_t i = 1; i < stroke.size(); ++i) {
      trace(stamp, place(stroke[i - 1]), place(stroke[i]), pen);
    }
  }
  return stamp;
}

void Canvas::trace(Stamp& stamp, Point from, Point to, double pen) {
  // Cover fades over one pixel around the pen's edge: with a pen of 3, reach is 2, so a pixel
  // centre 1 away is fully covered, 1.5 away half and 2 away not at all.
  const double reach = (pen + 1) / 2;
  const int left = std::max(roundDown(std::min(from.x, to.x) - reach), 0);
  const int top = std::max(roundDown(std::min(from.y, to.y) - reach), 0);
  const int right = std::min(roundUp(std::max(from.x, to.x) + reach), stamp.width);
  const int bottom = std::min(roundUp(std::max(from.y, to.y) + reach), stamp.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // A pen finer than a pixel cannot cover all of one.
      const double distance = distanceToSegment({x + 0.5, y + 0.5}, from, to);
      float& cover = stamp.cover[static_cast<size_t>(y) * stamp.width + x];
      // Taking the maximum, not the sum, keeps the joints between segments from turning darker
      // than the rest of the stroke.
      cover = std::max(cover, static_cast<float>(std::min({reach - distance, pen, 1.0})));
    }
  }
}

void Canvas::blend(int x, int y, const Color& color, double cover) {
  // A negative coordinate turns into a huge unsigned one, so one comparison covers both sides.
  if (static_cast<uint32_t>(x) >= image_.width || static_cast<uint32_t>(y) >= image_.height) return;
  uint8_t* sample = &image_.bytes[3 * (static_cast<size_t>(y) * image_.width + x)];
  for (const double level : {color.red, color.green, color.blue}) {
    // The added 0.5 makes the cast below round to the nearest level instead of down.
    const double roundedUp = *sample + (level - *sample) * cover + 0.5;
    *sample++ = static_cast<uint8_t>(roundedUp);
  }
}

}  // namespace simulator
