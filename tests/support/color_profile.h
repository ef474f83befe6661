// ICC profiles (version 2) of scanners that do not exist, as the bytes of their files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace test {

// The primaries of sRGB, with a gamma of its own for red, green and blue.
std::string profileWithGammas(const std::array<double, 3>& gammas);

// What a sample of a channel with this gamma is in sRGB.
int inSrgb(uint8_t sample, double gamma);

// Takes pure red to a grey whose lightness, from 0 to 100, depends on the rendering intent.
std::string profileWithLightness(int perceptual, int colorimetric, int saturation);

}  // namespace test
