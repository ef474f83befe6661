// Which optional instructions the processor and the system support, for choosing a kernel.
#pragma once

namespace platform {

inline bool cpuHasAes() { return __builtin_cpu_supports("aes"); }
inline bool cpuHasSsse3() { return __builtin_cpu_supports("ssse3"); }
inline bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

}  // namespace platform
