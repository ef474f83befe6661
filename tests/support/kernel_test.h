// Tests that run once for each kernel of a piece of work, named after it. They run every kernel
// that the processor offers, also one that the processor-features setting keeps the library from
// choosing; a kernel whose instructions this processor lacks is reported as skipped, by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "platform/cpu.h"

namespace test {

template <platform::Kernel K>
class KernelTest : public testing::TestWithParam<K> {
 protected:
  void SetUp() override {
    const K& kernel = this->GetParam();
    if (!platform::processorOffers(kernel.needs)) {
      GTEST_SKIP() << kernel.name << ": this processor lacks "
                   << platform::cpuFeatureName(kernel.needs);
    }
  }
};

// The first of `kernels` that this processor runs: the one that a chooser takes while every kernel
// gives the known answers.
template <platform::Kernel K>
const K& firstRunnable(std::span<const K> kernels) {
  return *std::ranges::find_if(kernels,
                               [](const K& kernel) { return platform::cpuHas(kernel.needs); });
}

// For INSTANTIATE_TEST_SUITE_P.
struct KernelName {
  template <platform::Kernel K>
  std::string operator()(const testing::TestParamInfo<K>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace test
