#include "platform/cpu.h"

#include <cpuid.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment.h"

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

struct FakeKernel {
  std::string_view name;
  CpuFeature needs = CpuFeature::None;
  bool agrees = true;
};

// The kernels that the chooser has run, in order.
std::vector<std::string_view> tried;

bool agreesAsSaid(const FakeKernel& kernel) {
  tried.push_back(kernel.name);
  return kernel.agrees;
}

TEST(KernelChoice, TakesTheFirstThatAgreesAndNamesEachThatDoesNot) {
  const FakeKernel portable = {"portable"};
  const struct {
    std::vector<FakeKernel> faster;
    std::string_view chosen;
    std::vector<std::string_view> tried;
  } kCases[] = {
      {{}, "portable", {}},
      {{{"Wrong", CpuFeature::None, false}}, "portable", {"Wrong"}},
      {{{"Fast"}, {"Slower"}}, "Fast", {"Fast"}},
      {{{"Wrong", CpuFeature::None, false}, {"Slower"}, {"Slowest"}},
       "Slower",
       {"Wrong", "Slower"}},
      {{{"Wrong", CpuFeature::None, false}, {"AlsoWrong", CpuFeature::None, false}},
       "portable",
       {"Wrong", "AlsoWrong"}},
  };
  for (const auto& [faster, chosen, expectedTried] : kCases) {
    tried.clear();
    testing::internal::CaptureStderr();
    const FakeKernel& kernel = chooseKernel<FakeKernel>(faster, portable, agreesAsSaid);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kernel.name, chosen);
    EXPECT_EQ(tried, expectedTried) << chosen;
    std::string expectedLog;
    for (const FakeKernel& wrong : faster) {
      if (!wrong.agrees) {
        expectedLog += "kf: the kernel \"" + std::string(wrong.name) +
                       "\" disagrees with the portable one on this processor and is left unused\n";
      }
    }
    EXPECT_EQ(log, expectedLog) << chosen;
  }
}

// What the processor's identification says of a feature, read here apart from the code under
// test, from the bits that the processor's manual gives: leaf 1 for the AES rounds and for the
// system's saving of registers, leaf 7 for AVX2 and VAES, and XGETBV for whether the system saves
// the 128- and 256-bit registers across a switch of threads.
bool identificationOffers(CpuFeature feature) {
  constexpr unsigned kAesBit = 1u << 25, kOsSavesBit = 1u << 27;  // leaf 1, ecx
  constexpr unsigned kAvx2Bit = 1u << 5;                          // leaf 7, ebx
  constexpr unsigned kVaesBit = 1u << 9;                          // leaf 7, ecx
  constexpr unsigned kVectorStates = 0b110;                       // XCR0: XMM and YMM saved
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return feature == CpuFeature::None;
  const bool aes = ecx & kAesBit;
  bool vectorsSaved = false;
  if (ecx & kOsSavesBit) {
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    vectorsSaved = (low & kVectorStates) == kVectorStates;
  }
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) ebx = ecx = 0;
  const bool avx2 = vectorsSaved && (ebx & kAvx2Bit);
  switch (feature) {
    case CpuFeature::None:
      return true;
    case CpuFeature::Aes:
      return aes;
    case CpuFeature::Avx2:
      return avx2;
    case CpuFeature::Vaes:
      return aes && avx2 && (ecx & kVaesBit);
  }
  return false;
}

// A kernel whose instructions are missing would crash when it is tried, and one that the setting
// clears must not run either. The suite runs a second time with every feature cleared.
TEST(KernelChoice, TriesOnlyAKernelWhoseFeatureIsOfferedAndNotCleared) {
  const std::string setting = environmentVariable(kCpuFeaturesOffSetting).value_or("");
  ASSERT_TRUE(setting.empty() || setting == "all")
      << "this test knows the runs without the setting and with \"all\", not \"" << setting << '"';
  const FakeKernel portable = {"portable"};
  for (const CpuFeature feature : {CpuFeature::Aes, CpuFeature::Avx2, CpuFeature::Vaes}) {
    tried.clear();
    const FakeKernel faster[] = {{"Fast", feature}};
    const bool usable = identificationOffers(feature) && setting.empty();
    EXPECT_EQ(chooseKernel<FakeKernel>(faster, portable, agreesAsSaid).name,
              usable ? "Fast" : "portable")
        << cpuFeatureName(feature) << " with the setting \"" << setting << '"';
    EXPECT_EQ(tried.size(), usable ? 1 : 0) << cpuFeatureName(feature);
  }
}

}  // namespace
}  // namespace platform
