// Converts the colours of a scanner to sRGB by its ICC profile, which lies in the system's colour
// folder and is named after the product. A product name with "/" or "\" has no profile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/color_system.h"

namespace imaging {

// For one thread at a time.
class ImageCMS {
 public:
  // Whether the product's plain profile can be opened.
  static bool GetProfilePath(const std::string& productName);

  // Prefers the profile with the variant's number after the product's name, unless that is 0. The
  // intent is 1 for perceptual, 2 for saturation, else relative colorimetric. Null on failure.
  static std::unique_ptr<platform::ColorTransform> CreateTransform(const std::string& productName,
                                                                   uint8_t variant, int intent);

  // Drops the transform that it holds and answers whether it could create the new one.
  [[nodiscard]] bool ResetTransform(const std::string& productName, uint8_t variant, int intent);

  // Pixels are the bytes R, G, B. The target is the source itself, or does not overlap it. False
  // without a transform, and for a stride that is too short for the width.
  [[nodiscard]] bool Translate(const uint8_t* source, uint32_t width, uint8_t* target,
                               uint32_t lines, uint32_t stride);

 private:
  std::unique_ptr<platform::ColorTransform> transform_;
};

}  // namespace imaging
