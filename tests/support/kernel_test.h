// Tests that run once for each kernel of a piece of work, named after it. They run every kernel
// that the processor offers, also one that the processor-features setting keeps the library from
// choosing; a kernel whose instructions this processor lacks is reported as skipped, by name.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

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

template <platform::Kernel K>
std::vector<K> everyKernel(std::span<const K> faster, const K& portable) {
  std::vector<K> kernels(faster.begin(), faster.end());
  kernels.push_back(portable);
  return kernels;
}

struct KernelName {
  template <platform::Kernel K>
  std::string operator()(const testing::TestParamInfo<K>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace test

// The suites of the kernels of type `K`: `Every` for each of them, measured by something outside
// them, and `Faster` for all but the portable one, which is what those are compared with.
#define KF_KERNEL_TEST_SUITES(Every, Faster, K, faster, portable)                           \
  class Every : public test::KernelTest<K> {};                                              \
  class Faster : public test::KernelTest<K> {};                                             \
  INSTANTIATE_TEST_SUITE_P(, Every, testing::ValuesIn(test::everyKernel(faster, portable)), \
                           test::KernelName());                                             \
  INSTANTIATE_TEST_SUITE_P(, Faster, testing::ValuesIn(faster), test::KernelName())
