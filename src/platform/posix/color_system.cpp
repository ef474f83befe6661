#include "platform/color_system.h"

#include <lcms2.h>
#include <unistd.h>

#include "platform/environment.h"

namespace platform {
namespace {

struct ProfileCloser {
  void operator()(cmsHPROFILE profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(cmsHTRANSFORM transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile openProfile(const std::string& fileName) {
  const std::string folder = environmentVariable("KF_COLOR_DIR").value_or("/usr/share/color/icc");
  const std::string path = folder + "/" + fileName;
  // The library does not survive every failed allocation, so it is kept out where it has no work.
  if (access(path.c_str(), R_OK) != 0) return nullptr;
  return Profile(cmsOpenProfileFromFile(path.c_str(), "r"));
}

cmsUInt32Number nativeIntent(RenderingIntent intent) {
  if (intent == RenderingIntent::Perceptual) return INTENT_PERCEPTUAL;
  return intent == RenderingIntent::Saturation ? INTENT_SATURATION : INTENT_RELATIVE_COLORIMETRIC;
}

class LittleCmsTransform : public ColorTransform {
 public:
  explicit LittleCmsTransform(Transform transform) : transform_(std::move(transform)) {}

  bool translate(const uint8_t* source, uint8_t* target, uint32_t width, uint32_t lines,
                 uint32_t stride) override {
    cmsDoTransformLineStride(transform_.get(), source, target, width, lines, stride, stride, 0, 0);
    return true;
  }

 private:
  const Transform transform_;
};

}  // namespace

bool canOpenColorProfile(const std::string& fileName) { return openProfile(fileName) != nullptr; }

std::unique_ptr<ColorTransform> ColorTransform::toSrgb(const std::string& fileName,
                                                       RenderingIntent intent) {
  const Profile device = openProfile(fileName);
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!device || !srgb) return nullptr;
  Transform transform(cmsCreateTransform(device.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                         nativeIntent(intent), 0));
  return transform ? std::make_unique<LittleCmsTransform>(std::move(transform)) : nullptr;
}

}  // namespace platform
