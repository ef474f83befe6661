/*
 * Builds small ICC profiles in memory. The two public builders choose the tags that describe the
 * colours, and profileOf adds the required ones and lays out header, tag table and data. The
 * helpers below encode numbers in the big-endian forms of the format.
 */
#include "support/color_profile.h"

#include <cmath>
#include <map>

namespace test {
namespace {

using Tags = std::map<std::string, std::string>;

std::string word(size_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string fixedPoint(double x, double y, double z) {
  std::string numbers;
  // Sixteen bits follow the binary point: 0.9642 becomes 63190, written as 00 00 F6 D6.
  for (const double value : {x, y, z}) numbers += word(std::lround(value * 65536));
  return numbers;
}

std::string daylight() { return fixedPoint(0.9642, 1, 0.8249); }

std::string typed(const char* type, const std::string& content) { return type + word(0) + content; }

std::string gammaCurve(double gamma) {
  // One entry means a plain gamma, held in 16 bits with 8 after the point. The shift puts it first
  // and leaves two bytes of padding: 2.2 gives 563, or 02 33 00 00.
  return typed("curv", word(1) + word(std::lround(gamma * 256) << 16));
}

// A table with two points for each channel: black at the first corner, the grey at the others.
std::string tableToGrey(int lightness) {
  std::string ramps;
  // The cast wraps at 256, which gives three ramps from 0 to 255 that change nothing. They serve
  // as input and output curves alike.
  for (int i = 0; i < 3 * 256; ++i) ramps += static_cast<char>(i);
  std::string corners;
  // Lightness 0 to 100 is stored as 0 to 255, so 50 becomes 127; 0x80 is the neutral value of the
  // other two channels.
  for (int i = 0; i < 8; ++i)
    corners += {static_cast<char>(i ? lightness * 255 / 100 : 0), '\x80', '\x80'};
  const std::string identity = fixedPoint(1, 0, 0) + fixedPoint(0, 1, 0) + fixedPoint(0, 0, 1);
  return typed("mft1", std::string{3, 3, 2, 0} + identity + ramps + corners + ramps);
}

std::string profileOf(const char* connectionSpace, Tags tags) {
  constexpr size_t kHeaderSize = 128;
  constexpr size_t kIlluminantOffset = 68;
  constexpr size_t kEntrySize = 12;
  constexpr uint32_t kVersion = 0x02100000;
  tags["wtpt"] = typed("XYZ ", daylight());
  tags["cprt"] = typed("text", word(0));

  // Offsets count from the start of the file. With eight tags the data begins at 128 + 4 + 96 =
  // 228. Every content here is a multiple of four bytes long, which keeps the offsets aligned.
  const size_t start = kHeaderSize + 4 + kEntrySize * tags.size();
  std::string table = word(tags.size());
  std::string data;
  for (const auto& [name, content] : tags) {
    table += name + word(start + data.size()) + word(content.size());
    data += content;
  }
  std::string header = word(start + data.size()) + word(0) + word(kVersion) + "scnrRGB " +
                       connectionSpace + word(0) + word(0) + word(0) + "acsp";
  // Fills the unused fields with zeros up to the illuminant.
  header.resize(kIlluminantOffset);
  header += daylight();
  header.resize(kHeaderSize);
  return header + table + data;
}

}  // namespace

std::string profileWithGammas(const std::array<double, 3>& gammas) {
  return profileOf("XYZ ", {{"rXYZ", typed("XYZ ", fixedPoint(0.43607, 0.22249, 0.01392))},
                            {"gXYZ", typed("XYZ ", fixedPoint(0.38515, 0.71687, 0.09708))},
                            {"bXYZ", typed("XYZ ", fixedPoint(0.14307, 0.06061, 0.71410))},
                            {"rTRC", gammaCurve(gammas[0])},
                            {"gTRC", gammaCurve(gammas[1])},
                            {"bTRC", gammaCurve(gammas[2])}});
}

int inSrgb(uint8_t sample, double gamma) {
  // The sample is first decoded to linear light, then coded with the sRGB curve: 128 with gamma 1
  // is about 0.502 of full light and comes out as 188.
  const double light = std::pow(sample / 255.0, gamma);
  const double coded =
      light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(255 * coded));
}

std::string profileWithLightness(int perceptual, int colorimetric, int saturation) {
  return profileOf("Lab ", {{"A2B0", tableToGrey(perceptual)},
                            {"A2B1", tableToGrey(colorimetric)},
                            {"A2B2", tableToGrey(saturation)}});
}

}  // namespace test
