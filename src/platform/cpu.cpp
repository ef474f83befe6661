/*
 * Finds out which instruction sets may be used. The first question probes the processor and reads
 * the setting for every feature in the table, and later answers come from that one stored result.
 * What the processor has and what the setting clears are kept apart, so that tests can ask for the
 * first alone.
 */
#include "platform/cpu.h"

#include <cpuid.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/debug_console.h"
#include "platform/environment.h"

namespace platform {
namespace {

struct NamedFeature {
  CpuFeature feature;
  std::string_view name;
};

// Needs a row for every CpuFeature: the arrays in Support take their size from this table but are
// indexed by the enum's value.
constexpr NamedFeature kFeatures[] = {{CpuFeature::None, "none"},
                                      {CpuFeature::Aes, "aes"},
                                      {CpuFeature::Avx2, "avx2"},
                                      {CpuFeature::Vaes, "vaes"}};
constexpr std::string_view kAllFeatures = "all";

// The instruction sets that come without a word of the compiler's own feature test.
bool processorHasVaes() {
  constexpr unsigned kExtendedFeatures = 7;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // The call returns 0 where the processor does not know this leaf, and the && then leaves ecx
  // unread.
  return __get_cpuid_count(kExtendedFeatures, 0, &eax, &ebx, &ecx, &edx) && (ecx & bit_VAES);
}

// The compiler's test of AVX2 asks the system as well whether it saves the 256-bit registers.
bool processorHas(CpuFeature feature) {
  __builtin_cpu_init();
  switch (feature) {
    case CpuFeature::None:
      return true;
    case CpuFeature::Aes:
      return __builtin_cpu_supports("aes");
    case CpuFeature::Avx2:
      return __builtin_cpu_supports("avx2");
    case CpuFeature::Vaes:
      // The VAES bit speaks only for the processor. That the system saves the wide registers is
      // learned from the AVX2 test, so this must not rest on the bit alone.
      return processorHas(CpuFeature::Aes) && processorHas(CpuFeature::Avx2) && processorHasVaes();
  }
  return false;
}

struct Support {
  std::array<bool, std::size(kFeatures)> present{}, cleared{};
};

const Support& support() {
  // The language runs this initialiser once, even with several threads arriving together. A change
  // to the environment afterwards has no effect.
  static const Support kSupport = [] {
    Support found;
    const std::string setting = environmentVariable(kCpuFeaturesOffSetting).value_or("");
    for (const NamedFeature& named : kFeatures) {
      found.cleared[size_t(named.feature)] = clearsCpuFeature(setting, named.feature);
      found.present[size_t(named.feature)] = processorHas(named.feature);
    }
    return found;
  }();
  return kSupport;
}

}  // namespace

std::string_view cpuFeatureName(CpuFeature feature) {
  const auto* named = std::ranges::find(kFeatures, feature, &NamedFeature::feature);
  return named == std::end(kFeatures) ? "unknown" : named->name;
}

// Clearing "aes" or "avx2" clears Vaes too, but clearing "vaes" leaves the other two alone.
bool clearsCpuFeature(std::string_view setting, CpuFeature feature) {
  if (feature == CpuFeature::None) return false;
  // Vaes works on the registers of Avx2 and with the rounds of Aes.
  if (feature == CpuFeature::Vaes &&
      (clearsCpuFeature(setting, CpuFeature::Aes) || clearsCpuFeature(setting, CpuFeature::Avx2))) {
    return true;
  }
  // Words are compared exactly, with case and spaces: "aes, avx2" clears Aes but not Avx2, because
  // the second word begins with a space. Unknown words are passed over.
  while (!setting.empty()) {
    const size_t comma = setting.find(',');
    const std::string_view word = setting.substr(0, comma);
    if (word == kAllFeatures || word == cpuFeatureName(feature)) return true;
    // With no comma left, the rest becomes empty and ends the loop.
    setting = comma == std::string_view::npos ? std::string_view() : setting.substr(comma + 1);
  }
  return false;
}

bool processorOffers(CpuFeature feature) { return support().present[size_t(feature)]; }

bool offeredAndAllowed(CpuFeature feature) {
  return processorOffers(feature) && !support().cleared[size_t(feature)];
}

void reportDisagreeingKernel(std::string_view name) {
  const std::string line =
      "kf: the kernel \"" + std::string(name) +
      "\" disagrees with the portable one on this processor and is left unused\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  writeDebugConsole(line.c_str());
}

}  // namespace platform
