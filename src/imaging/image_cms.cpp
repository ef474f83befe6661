/*
 * Finds the ICC profile of a product, builds a transform from it to sRGB, and runs lines of pixels
 * through the transform it holds. ResetTransform has to succeed before Translate can do anything.
 */
#include "imaging/image_cms.h"

#include "imaging/image_view.h"

namespace imaging {
namespace {

constexpr const char* kProfileEnding = ".icc";
constexpr int kPerceptual = 1;
constexpr int kSaturation = 2;

// The name comes from the registry, and must not lead out of the colour folder.
bool isFileName(const std::string& productName) {
  return productName.find_first_of("/\\") == std::string::npos;
}

platform::RenderingIntent renderingIntent(int intent) {
  if (intent == kPerceptual) return platform::RenderingIntent::Perceptual;
  if (intent == kSaturation) return platform::RenderingIntent::Saturation;
  return platform::RenderingIntent::RelativeColorimetric;
}

}  // namespace

bool ImageCMS::GetProfilePath(const std::string& productName) {
  return isFileName(productName) && platform::canOpenColorProfile(productName + kProfileEnding);
}

std::unique_ptr<platform::ColorTransform> ImageCMS::CreateTransform(const std::string& productName,
                                                                    uint8_t variant, int intent) {
  if (!isFileName(productName)) return nullptr;
  std::string profile = productName + std::to_string(variant) + kProfileEnding;
  // For product "P", variant 2 tries "P2.icc" and falls back to "P.icc", while variant 0 goes
  // straight to "P.icc". The fallback is not probed here.
  if (variant == 0 || !platform::canOpenColorProfile(profile)) {
    profile = productName + kProfileEnding;
  }
  return platform::ColorTransform::toSrgb(profile, renderingIntent(intent));
}

bool ImageCMS::ResetTransform(const std::string& productName, uint8_t variant, int intent) {
  // The old transform goes first, so after a failure none is left and Translate answers false
  // instead of using the colours of the earlier product.
  transform_ = nullptr;
  transform_ = CreateTransform(productName, variant, intent);
  return transform_ != nullptr;
}

bool ImageCMS::Translate(const uint8_t* source, uint32_t width, uint8_t* target, uint32_t lines,
                         uint32_t stride) {
  // The order matters: the test for a transform guards the call through the pointer, and the
  // stride is checked before any pixel is handed over.
  return transform_ && stride >= lineBytes(width, kRgbBits) &&
         transform_->translate(source, target, width, lines, stride);
}

}  // namespace imaging
