#include "platform/cpu.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CpuFeatures, TheSettingClearsWhatItNames) {
  using enum CpuFeature;
  const struct {
    const char* setting;
    bool aes, avx2, vaes;
  } kCases[] = {
      {"", false, false, false},          {"all", true, true, true},
      {"aes", true, false, true},         {"avx2", false, true, true},
      {"vaes", false, false, true},       {"aes,avx2", true, true, true},
      {"avx,aesni", false, false, false}, {",vaes,", false, false, true},
  };
  for (const auto& [setting, aes, avx2, vaes] : kCases) {
    EXPECT_EQ(clearsCpuFeature(setting, Aes), aes) << setting;
    EXPECT_EQ(clearsCpuFeature(setting, Avx2), avx2) << setting;
    EXPECT_EQ(clearsCpuFeature(setting, Vaes), vaes) << setting;
    EXPECT_FALSE(clearsCpuFeature(setting, None)) << setting;
  }
}

}  // namespace
}  // namespace platform
