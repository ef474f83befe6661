/*
 * Writes colour profiles with known gammas, opens them by name as transforms to sRGB, and compares
 * the translated bytes with values that test::inSrgb computes separately. InstalledProfiles is
 * declared ahead of the transform, so it outlives it.
 */
#include "platform/color_system.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "support/bytes.h"
#include "support/color_profile.h"
#include "support/system_settings.h"

namespace platform {
namespace {

const std::string kProfile = "kf platform " + std::to_string(processId()) + ".icc";

TEST(ColorSystem, TranslatesEachChannelByItsOwnCurveAndSkipsThePadding) {
  constexpr std::array<double, 3> kGammas = {1.0, 2.0, 1.5};
  constexpr uint32_t kStride = 8;
  const test::InstalledProfiles installed{{kProfile, test::profileWithGammas(kGammas)}};
  const auto transform = ColorTransform::toSrgb(kProfile, RenderingIntent::RelativeColorimetric);
  ASSERT_TRUE(transform);

  // Two rows of two pixels, each row six channel bytes and two of padding. Byte 9 is column 1 and
  // follows the second gamma, 2.0; byte 14 is column 6, padding, which must stay 7.
  const test::Bytes source = {200, 60, 50, 50, 60, 200, 7, 7, 128, 128, 128, 90, 220, 70, 7, 7};
  test::Bytes target(source.size(), 7);
  ASSERT_TRUE(transform->translate(source.data(), target.data(), 2, 2, kStride));
  for (size_t i = 0; i < source.size(); ++i) {
    const size_t column = i % kStride;
    EXPECT_NEAR(target[i], column < 6 ? test::inSrgb(source[i], kGammas[column % 3]) : 7, 2) << i;
  }

  // The padding compares equal as well because source and target both start with 7 there.
  test::Bytes inPlace = source;
  ASSERT_TRUE(transform->translate(inPlace.data(), inPlace.data(), 2, 2, kStride));
  EXPECT_EQ(inPlace, target);
}

TEST(ColorSystem, MissingAndGarbledProfilesGiveNoTransform) {
  // This profile can be found by its name, so its refusal below must come from its content.
  const test::InstalledProfiles installed{{kProfile, std::string(300, 'x')}};
  EXPECT_FALSE(canOpenColorProfile("no such profile.icc"));
  EXPECT_FALSE(ColorTransform::toSrgb("no such profile.icc", RenderingIntent::Perceptual));
  EXPECT_FALSE(ColorTransform::toSrgb(kProfile, RenderingIntent::Perceptual));
}

}  // namespace
}  // namespace platform
