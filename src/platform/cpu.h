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
// threads, whatever the setting says: what a test of a kernel needs. Read once, when first asked.
bool processorOffers(CpuFeature feature);

// Whether the processor offers `feature` and the setting allows its use, as it does unless it
// clears it: what the choice of a kernel needs.
bool offeredAndAllowed(CpuFeature feature);

// Whether `setting`, in the form of kCpuFeaturesOffSetting, clears `feature`.
bool clearsCpuFeature(std::string_view setting, CpuFeature feature);

// Marks a kernel, and each helper that it inlines, with the instruction sets that it uses, in the
// compiler's names ("avx2", "aes,sse2"). A 32-bit Windows host may call from a thread whose stack
// is aligned to 4 bytes only, where a compiler may take 16 for granted; so a kernel aligns its
// stack itself, whatever the compiler's default, before it keeps a vector there.
#define KF_KERNEL_TARGET(isa) [[gnu::target(isa), gnu::force_align_arg_pointer]]

template <typename T>
concept Kernel = requires(const T& kernel) {
  { kernel.name } -> std::convertible_to<std::string_view>;
  { kernel.needs } -> std::convertible_to<CpuFeature>;
};

// Names a kernel that the processor runs but that disagrees with the portable one, on the standard
// error stream and the debug console. Such a kernel points at a fault of the compiler or the
// processor: worth a line where somebody will look, no reason to stop.
void reportDisagreeingKernel(std::string_view name);

// The first of `faster`, which are listed fastest first, that this processor runs and that agrees
// with `portable`; else `portable`, which is what the others are measured by. Each that disagrees
// is reported. A caller chooses once and keeps the answer, in a function-local static, which the
// language initialises once even when several threads come at once; so each is reported once.
template <Kernel K>
const K& chooseKernel(std::span<const K> faster, const K& portable,
                      bool (*agreesWithPortable)(const K&)) {
  for (const K& kernel : faster) {
    if (!offeredAndAllowed(kernel.needs)) continue;
    if (agreesWithPortable(kernel)) return kernel;
    reportDisagreeingKernel(kernel.name);
  }
  return portable;
}

}  // namespace platform
