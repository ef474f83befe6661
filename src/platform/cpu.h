// Which optional instructions the processor and the system offer, and the choice of a kernel by
// them.
//
// A kernel is one way of doing a piece of work: a portable one, and others for instruction sets
// that only some processors have. Every kernel of a piece of work gives the same results. Each
// lives in a folder named after its instruction set, beside the portable code, and has a name by
// which tests and benchmarks tell them apart.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

enum class CpuFeature : uint8_t {
  None,  // what a portable kernel needs
  Aes,   // the AES round instructions on 128-bit registers
  Avx2,  // 256-bit integer vectors
  Vaes,  // the AES round instructions on 256-bit registers; implies Aes and Avx2
};

// The setting that clears features as if the processor lacked them: a comma-separated list of
// cpuFeatureName()s, or "all". A whole run can so be made on the portable kernels.
inline constexpr const char* kCpuFeaturesOffSetting = "KF_CPU_FEATURES_OFF";

// "aes", "avx2", "vaes"; "none" for CpuFeature::None.
std::string_view cpuFeatureName(CpuFeature feature);

// Whether the processor has `feature` and the system keeps its registers across a switch of
// threads, and the setting does not clear it. Read once, when first asked.
bool cpuHas(CpuFeature feature);

// Whether the processor has `feature` and the system keeps its registers, whatever the setting
// says: what a test of the kernel itself needs.
bool processorOffers(CpuFeature feature);

// Whether `setting`, in the form of kCpuFeaturesOffSetting, clears `feature`.
bool clearsCpuFeature(std::string_view setting, CpuFeature feature);

// One of the kernels of a piece of work.
template <typename T>
concept Kernel = requires(const T& kernel) {
  { kernel.name } -> std::convertible_to<std::string_view>;
  { kernel.needs } -> std::convertible_to<CpuFeature>;
};

// The first of `kernels` that this processor can run and that gives the known answers. They are
// listed fastest first, and the last, the portable one, is taken without a test: it is the one
// that the known answers come from. A caller asks once and keeps the answer, in a function-local
// static, which the language initialises once even when several threads come at once.
template <Kernel K>
const K& chooseKernel(std::span<const K> kernels, bool (*givesKnownAnswers)(const K&)) {
  for (const K& kernel : kernels.first(kernels.size() - 1)) {
    if (cpuHas(kernel.needs) && givesKnownAnswers(kernel)) return kernel;
  }
  return kernels.back();
}

}  // namespace platform
