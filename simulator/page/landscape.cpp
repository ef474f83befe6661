/*
 * Works out a colour for each point of the picture, one column at a time. A column first fixes the
 * height of every ridge at its x, then hands back a function from y to colour. Above the shore
 * that function lays the ridges over the sky, far to near; below it, it looks up the same scene
 * upside down, so that the reflection matches.
 */
#include "simulator/page/landscape.h"

#include <array>
#include <cmath>

#include "simulator/page/random.h"

namespace simulator {
namespace {

struct Light {
  Color zenith, horizon, sun, farRock, nearRock;
};

constexpr Light kLights[] = {
    {{52, 104, 178}, {255, 196, 136}, {255, 246, 214}, {140, 128, 176}, {20, 44, 72}},
    {{96, 60, 140}, {255, 150, 92}, {255, 232, 160}, {186, 96, 122}, {48, 24, 60}},
    {{48, 140, 214}, {214, 238, 244}, {255, 254, 236}, {116, 164, 196}, {18, 72, 58}},
};

// Heights run from 0 at the picture's top to 1 at its bottom.
constexpr double kShore = 0.7;
constexpr double kSunRadius = 0.07;
constexpr double kEdge = 0.004;  // over which an outline is blurred
constexpr int kRidges = 4;

using Skyline = std::array<double, kRidges>;  // the farthest ridge first

// A jagged line between 0 and 1, with finer and finer detail.
double crags(double x, uint64_t seed) {
  constexpr int kOctaves = 7;
  double height = 0;
  double weight = 0.5;
  for (int octave = 0; octave < kOctaves; ++octave, x *= 2.1, weight *= 0.48) {
    // The low 20 bits hold the knot, the others seed and octave. At x = 1 the nearest ridge starts
    // from 11, its last octave reaches knot 944, and 944 * 945 = 892080 still fits; an eighth
    // octave would spill into the seed.
    const auto knot = [&](double at) {
      return Random((seed * kOctaves + octave) << 20 | static_cast<uint64_t>(at * at + at))
          .between(0, 1);
    };
    const double whole = std::floor(x);
    height += weight * std::lerp(knot(whole), knot(whole + 1), x - whole);
  }
  return height;
}

class Landscape {
 public:
  // Seed 1 takes the first light, 3 the last, 4 the first again. Adding the size before taking 1
  // off keeps seed 0 from wrapping.
  Landscape(unsigned seed, double aspect)
      : seed_(seed),
        aspect_(aspect),
        light_(kLights[(seed + std::size(kLights) - 1) % std::size(kLights)]),
        sun_{Random(seed).between(0.2, 0.8), 0.22} {}

  Canvas::Column column(double x) const {
    Skyline skyline;
    for (int ridge = 0; ridge < kRidges; ++ridge) {
      // The octave weights add up to about 0.956, so the farthest ridge peaks at 0.7 - 0.66 *
      // 0.961 = 0.066 at most, still inside the picture.
      const double rise = 0.66 - 0.15 * ridge;
      const double crag = crags(x * (5 + ridge) + 3, uint64_t{seed_} * kRidges + ridge);
      skyline[ridge] = kShore - rise * (0.12 + 0.88 * crag);
    }
    // Holds the skyline by value but the Landscape by pointer, so it must not outlive the
    // Landscape.
    return [=, this](double y) {
      return y < kShore ? land({x, y}, skyline) : lake({x, y}, skyline);
    };
  }

 private:
  Color sky(Point at) const {
    const Point fromSun{(at.x - sun_.x) * aspect_, at.y - sun_.y};
    const double distance = std::sqrt(fromSun.x * fromSun.x + fromSun.y * fromSun.y);
    const Color air = mix(light_.zenith, light_.horizon, at.y / 0.48);
    const Color glow = mix(air, light_.sun, 0.75 / (1 + 36 * distance * distance));
    return mix(glow, light_.sun, (kSunRadius - distance) / kEdge);
  }

  Color land(Point at, const Skyline& skyline) const {
    Color color = sky(at);
    for (int ridge = 0; ridge < kRidges; ++ridge) {
      const double depth = at.y - skyline[ridge];
      if (depth <= 0) continue;
      const Color rock = mix(light_.farRock, light_.nearRock, ridge / (kRidges - 1.0));
      const Color misty = mix(rock, light_.horizon, depth * (1.3 - 0.3 * ridge));
      color = mix(color, misty, depth / kEdge);
    }
    return color;
  }

  Color lake(Point at, const Skyline& skyline) const {
    const double out = (at.y - kShore) / (1 - kShore);
    // The root crowds the ripples towards the shore. It needs y at or below the shore, which
    // column sees to.
    const double ripple = std::sin(90 * std::sqrt(out) + 2 * std::sin(23 * at.x + 31 * out));
    const Color mirrored = land({at.x, kShore - out * (0.56 + 0.025 * ripple)}, skyline);
    return mix(mirrored, light_.zenith, 0.26 + 0.12 * out + 0.03 * ripple);
  }

  const unsigned seed_;
  const double aspect_;
  const Light& light_;
  const Point sun_;
};

}  // namespace

void paintLandscape(Canvas& canvas, const Box& box, unsigned seed) {
  const Landscape landscape(seed, box.width / box.height);
  canvas.paint(box, [&](double x) { return landscape.column(x); });
}

}  // namespace simulator
