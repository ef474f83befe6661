// Which optional instructions the processor and the system support, for choosing a kernel.
#pragma once

#include <cpuid.h>

namespace platform {

inline bool cpuHasAes() { return __builtin_cpu_supports("aes"); }
inline bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

// The AES instructions on AVX2 registers. Slow to ask: keep the answer.
inline bool cpuHasVaes() {
  constexpr unsigned kExtendedFeatures = 7;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return cpuHasAes() && cpuHasAvx2() &&
         __get_cpuid_count(kExtendedFeatures, 0, &eax, &ebx, &ecx, &edx) && (ecx & bit_VAES);
}

}  // namespace platform
