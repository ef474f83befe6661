/*
 * Installs made-up colour profiles under a product name and checks which of them ImageCMS picks
 * for a variant and an intent. ResetTransform chooses the profile and Translate then converts
 * pixels with it; redOf reduces that to a single number. The profiles differ in gamma or
 * lightness, so the red that comes out tells which one was used.
 */
#include "imaging/image_cms.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/process.h"
#include "support/color_profile.h"
#include "support/system_settings.h"

namespace imaging {
namespace {

using Pixel = std::array<uint8_t, 3>;

constexpr int kRelative = 3;
// The process id keeps test processes that run at the same time from sharing installed profiles.
const std::string kProduct = "Scanner " + std::to_string(platform::processId()) + " A";

// Answers -1 on failure, which no red value can be.
int redOf(ImageCMS& cms, Pixel pixel) {
  Pixel result = {};
  return cms.Translate(pixel.data(), 1, result.data(), 1, 3) ? result[0] : -1;
}

TEST(ImageCms, PrefersTheVariantsProfileAndFallsBackToThePlainOne) {
  const test::InstalledProfiles installed{{kProduct + ".icc", test::profileWithGammas({1, 2, 2})},
                                          {kProduct + "0.icc", test::profileWithGammas({2, 2, 2})},
                                          {kProduct + "2.icc", test::profileWithGammas({3, 2, 2})}};
  EXPECT_TRUE(ImageCMS::GetProfilePath(kProduct));
  ImageCMS cms;
  // Variant 0 takes the plain profile although one ending in 0 is installed; 7 has none and falls
  // back.
  for (const auto& [variant, gamma] : {std::pair(0, 1), {2, 3}, {7, 1}}) {
    ASSERT_TRUE(cms.ResetTransform(kProduct, variant, kRelative));
    EXPECT_NEAR(redOf(cms, {128, 90, 40}), test::inSrgb(128, gamma), 2) << variant;
  }
  Pixel pixel = {};
  // Refused although a transform is set: 3 and 1 disagree, where redOf passes 1 and 1.
  EXPECT_FALSE(cms.Translate(pixel.data(), 3, pixel.data(), 1, 3));

  EXPECT_FALSE(ImageCMS::GetProfilePath("No such scanner"));
  EXPECT_FALSE(cms.ResetTransform("No such scanner", 0, kRelative));
  // The failed reset has also dropped the transform of the loop above.
  EXPECT_EQ(redOf(cms, {128, 90, 40}), -1);
}

TEST(ImageCms, UsesTheTableOfItsIntent) {
  const test::InstalledProfiles installed{
      {kProduct + ".icc", test::profileWithLightness(30, 60, 90)}};
  // The greys of those three lightnesses.
  for (const auto& [intent, grey] : {std::pair(1, 71), {2, 226}, {3, 145}, {0, 145}}) {
    ImageCMS cms;
    ASSERT_TRUE(cms.ResetTransform(kProduct, 0, intent));
    EXPECT_NEAR(redOf(cms, {255, 0, 0}), grey, 3) << intent;
  }
}

TEST(ImageCms, AProductNameIsNeverAPath) {
  const test::InstalledProfiles installed{{kProduct + ".icc", test::profileWithGammas({1, 1, 1})}};
  // Used as part of a path, these names would lead to the installed file.
  for (const char* prefix : {"./", ".\\"}) {
    EXPECT_FALSE(ImageCMS::GetProfilePath(prefix + kProduct));
    EXPECT_FALSE(ImageCMS::CreateTransform(prefix + kProduct, 0, kRelative));
  }
}

}  // namespace
}  // namespace imaging
