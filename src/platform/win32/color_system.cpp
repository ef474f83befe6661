#include "platform/color_system.h"

#include <windows.h>
// This one needs the types of windows.h.
#include <icm.h>

#include <array>
#include <cstdlib>
#include <iterator>

namespace platform {
namespace {

struct ProfileCloser {
  void operator()(HPROFILE profile) const { CloseColorProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(HTRANSFORM transform) const { DeleteColorTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile openProfileFile(std::string path) {
  PROFILE file = {PROFILE_FILENAME, path.data(), static_cast<DWORD>(path.size() + 1)};
  return Profile(OpenColorProfileA(&file, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING));
}

Profile openProfile(const std::string& fileName) {
  char folder[MAX_PATH] = "";
  DWORD size = sizeof folder;
  if (!GetColorDirectoryA(nullptr, folder, &size)) return nullptr;
  return openProfileFile(std::string(folder) + "\\" + fileName);
}

Profile openSrgbProfile() {
  constexpr DWORD kSrgb = 0x73524742;  // LCS_sRGB, which is a constant of several characters
  char path[MAX_PATH] = "";
  DWORD size = sizeof path;
  if (!GetStandardColorSpaceProfileA(nullptr, kSrgb, path, &size)) return nullptr;
  return openProfileFile(path);
}

DWORD nativeIntent(RenderingIntent intent) {
  if (intent == RenderingIntent::Perceptual) return INTENT_PERCEPTUAL;
  return intent == RenderingIntent::Saturation ? INTENT_SATURATION : INTENT_RELATIVE_COLORIMETRIC;
}

class SystemTransform : public ColorTransform {
 public:
  explicit SystemTransform(Transform transform) : transform_(std::move(transform)) {
    // Colour systems differ in which end of a triplet its format's name begins at.
    if (errorOnRed(BM_RGBTRIPLETS) < errorOnRed(BM_BGRTRIPLETS)) format_ = BM_RGBTRIPLETS;
  }

  bool translate(const uint8_t* source, uint8_t* target, uint32_t width, uint32_t lines,
                 uint32_t stride) override {
    // Nor do all of them heed the stride.
    for (size_t line = 0; line < lines; ++line) {
      if (!translateLine(format_, source + line * stride, target + line * stride, width)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool translateLine(BMFORMAT format, const uint8_t* source, uint8_t* target, uint32_t width) {
    return TranslateBitmapBits(transform_.get(), const_cast<uint8_t*>(source), format, width, 1,
                               3 * width, target, format, 3 * width, nullptr, 0);
  }

  // How far the bytes R, G, B of a red pixel end up from where the colour itself is taken.
  int errorOnRed(BMFORMAT format) {
    constexpr int kByteToWord = 0x101;
    constexpr std::array<uint8_t, 4> kRed = {200, 60, 30};
    COLOR red = {};
    red.rgb = {kRed[0] * kByteToWord, kRed[1] * kByteToWord, kRed[2] * kByteToWord};
    COLOR expected = {};
    std::array<uint8_t, 4> pixel = {};
    if (!TranslateColors(transform_.get(), &red, 1, COLOR_RGB, &expected, COLOR_RGB) ||
        !translateLine(format, kRed.data(), pixel.data(), 1)) {
      return 0;
    }
    return std::abs(pixel[0] - expected.rgb.red / kByteToWord) +
           std::abs(pixel[1] - expected.rgb.green / kByteToWord) +
           std::abs(pixel[2] - expected.rgb.blue / kByteToWord);
  }

  const Transform transform_;
  BMFORMAT format_ = BM_BGRTRIPLETS;
};

}  // namespace

bool canOpenColorProfile(const std::string& fileName) { return openProfile(fileName) != nullptr; }

std::unique_ptr<ColorTransform> ColorTransform::toSrgb(const std::string& fileName,
                                                       RenderingIntent intent) {
  const Profile device = openProfile(fileName);
  const Profile srgb = openSrgbProfile();
  if (!device || !srgb) return nullptr;
  HPROFILE profiles[] = {device.get(), srgb.get()};
  DWORD intents[] = {nativeIntent(intent), INTENT_PERCEPTUAL};
  Transform transform(CreateMultiProfileTransform(profiles, std::size(profiles), intents,
                                                  std::size(intents), BEST_MODE, INDEX_DONT_CARE));
  return transform ? std::make_unique<SystemTransform>(std::move(transform)) : nullptr;
}

}  // namespace platform
