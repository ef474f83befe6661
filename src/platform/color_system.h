// Colour conversion by ICC profiles: the Windows colour system, or Little CMS. A profile is named
// by its file in the system's colour folder; on Linux that is $KF_COLOR_DIR, else
// /usr/share/color/icc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class RenderingIntent { Perceptual, Saturation, RelativeColorimetric };

bool canOpenColorProfile(const std::string& fileName);

// For one thread at a time.
class ColorTransform {
 public:
  // From the colours of a device to sRGB. Null when the profile is missing or of no use.
  static std::unique_ptr<ColorTransform> toSrgb(const std::string& fileName,
                                                RenderingIntent intent);

  virtual ~ColorTransform() = default;

  // Pixels are the bytes R, G, B, and lines are `stride` bytes apart in both images. The target
  // is the source itself, or does not overlap it.
  virtual bool translate(const uint8_t* source, uint8_t* target, uint32_t width, uint32_t lines,
                         uint32_t stride) = 0;
};

}  // namespace platform
