#include "simulator/jbig/arithmetic_encoder.h"

namespace simulator {
namespace {

struct Estimate {
  uint16_t unlikelySize;  // LSZ
  uint8_t afterUnlikely;  // NLPS
  uint8_t afterLikely;    // NMPS
  bool switches;          // SWITCH
};

// T.82, table 24.
constexpr Estimate kEstimates[] = {
    {0x5a1d, 1, 1, true},      {0x2586, 14, 2, false},    {0x1114, 16, 3, false},
    {0x080b, 18, 4, false},    {0x03d8, 20, 5, false},    {0x01da, 23, 6, false},
    {0x00e5, 25, 7, false},    {0x006f, 28, 8, false},    {0x0036, 30, 9, false},
    {0x001a, 33, 10, false},   {0x000d, 35, 11, false},   {0x0006, 9, 12, false},
    {0x0003, 10, 13, false},   {0x0001, 12, 13, false},   {0x5a7f, 15, 15, true},
    {0x3f25, 36, 16, false},   {0x2cf2, 38, 17, false},   {0x207c, 39, 18, false},
    {0x17b9, 40, 19, false},   {0x1182, 42, 20, false},   {0x0cef, 43, 21, false},
    {0x09a1, 45, 22, false},   {0x072f, 46, 23, false},   {0x055c, 48, 24, false},
    {0x0406, 49, 25, false},   {0x0303, 51, 26, false},   {0x0240, 52, 27, false},
    {0x01b1, 54, 28, false},   {0x0144, 56, 29, false},   {0x00f5, 57, 30, false},
    {0x00b7, 59, 31, false},   {0x008a, 60, 32, false},   {0x0068, 62, 33, false},
    {0x004e, 63, 34, false},   {0x003b, 32, 35, false},   {0x002c, 33, 9, false},
    {0x5ae1, 37, 37, true},    {0x484c, 64, 38, false},   {0x3a0d, 65, 39, false},
    {0x2ef1, 67, 40, false},   {0x261f, 68, 41, false},   {0x1f33, 69, 42, false},
    {0x19a8, 70, 43, false},   {0x1518, 72, 44, false},   {0x1177, 73, 45, false},
    {0x0e74, 74, 46, false},   {0x0bfb, 75, 47, false},   {0x09f8, 77, 48, false},
    {0x0861, 78, 49, false},   {0x0706, 79, 50, false},   {0x05cd, 48, 51, false},
    {0x04de, 50, 52, false},   {0x040f, 50, 53, false},   {0x0363, 51, 54, false},
    {0x02d4, 52, 55, false},   {0x025c, 53, 56, false},   {0x01f8, 54, 57, false},
    {0x01a4, 55, 58, false},   {0x0160, 56, 59, false},   {0x0125, 57, 60, false},
    {0x00f6, 58, 61, false},   {0x00cb, 59, 62, false},   {0x00ab, 61, 63, false},
    {0x008f, 61, 32, false},   {0x5b12, 65, 65, true},    {0x4d04, 80, 66, false},
    {0x412c, 81, 67, false},   {0x37d8, 82, 68, false},   {0x2fe8, 83, 69, false},
    {0x293c, 84, 70, false},   {0x2379, 86, 71, false},   {0x1edf, 87, 72, false},
    {0x1aa9, 87, 73, false},   {0x174e, 72, 74, false},   {0x1424, 72, 75, false},
    {0x119c, 74, 76, false},   {0x0f6b, 74, 77, false},   {0x0d51, 75, 78, false},
    {0x0bb6, 77, 79, false},   {0x0a40, 77, 48, false},   {0x5832, 80, 81, true},
    {0x4d1c, 88, 82, false},   {0x438e, 89, 83, false},   {0x3bdd, 90, 84, false},
    {0x34ee, 91, 85, false},   {0x2eae, 92, 86, false},   {0x299a, 93, 87, false},
    {0x2516, 86, 71, false},   {0x5570, 88, 89, true},    {0x4ca9, 95, 90, false},
    {0x44d9, 96, 91, false},   {0x3e22, 97, 92, false},   {0x3824, 99, 93, false},
    {0x32b4, 99, 94, false},   {0x2e17, 93, 86, false},   {0x56a8, 95, 96, true},
    {0x4f46, 101, 97, false},  {0x47e5, 102, 98, false},  {0x41cf, 103, 99, false},
    {0x3c3d, 104, 100, false}, {0x375e, 99, 93, false},   {0x5231, 105, 102, false},
    {0x4c0f, 106, 103, false}, {0x4639, 107, 104, false}, {0x415e, 103, 99, false},
    {0x5627, 105, 106, true},  {0x50e7, 108, 107, false}, {0x4b85, 109, 103, false},
    {0x5597, 110, 109, false}, {0x504f, 111, 107, false}, {0x5a10, 110, 111, true},
    {0x5522, 112, 109, false}, {0x59eb, 112, 111, true},
};

constexpr uint32_t kHalfInterval = 0x8000;
constexpr int kOutputShift = 19;  // where the next byte lies in the code register
constexpr uint8_t kEscape = 0xFF;

}  // namespace

void ArithmeticEncoder::encode(unsigned context, bool decision) {
  auto& [state, likely] = contexts_[context];
  const Estimate& estimate = kEstimates[state];
  const bool expected = decision == likely;

  registers_.interval -= estimate.unlikelySize;
  if (expected && registers_.interval >= kHalfInterval) return;

  // The likely symbol always gets the larger of the two parts.
  const bool exchanged = registers_.interval < estimate.unlikelySize;
  if (expected == exchanged) {
    registers_.code += registers_.interval;
    registers_.interval = estimate.unlikelySize;
  }
  if (!expected && estimate.switches) likely = !likely;
  state = expected ? estimate.afterLikely : estimate.afterUnlikely;
  renormalize();
}

std::vector<uint8_t> ArithmeticEncoder::finishStripe() {
  // Of all values in the interval, the one that ends in the most zeros.
  const uint32_t round = (registers_.code + registers_.interval - 1) & 0xFFFF0000;
  registers_.code = round < registers_.code ? round + kHalfInterval : round;
  for (int i = 0; i < 2; ++i) {
    registers_.code <<= registers_.shiftsLeft;
    shiftOutByte();
  }
  while (!bytes_.empty() && bytes_.back() == 0) bytes_.pop_back();

  std::vector<uint8_t> stuffed;
  for (const uint8_t byte : bytes_) {
    stuffed.push_back(byte);
    if (byte == kEscape) stuffed.push_back(0);
  }
  bytes_.clear();
  registers_ = {};
  return stuffed;
}

void ArithmeticEncoder::renormalize() {
  while (registers_.interval < kHalfInterval) {
    registers_.interval <<= 1;
    registers_.code <<= 1;
    if (--registers_.shiftsLeft == 0) shiftOutByte();
  }
}

void ArithmeticEncoder::shiftOutByte() {
  const uint32_t value = registers_.code >> kOutputShift;
  bool carry = value > UINT8_MAX;
  for (auto byte = bytes_.rbegin(); carry && byte != bytes_.rend(); ++byte) carry = ++*byte == 0;
  bytes_.push_back(static_cast<uint8_t>(value));
  registers_.code &= (1u << kOutputShift) - 1;
  registers_.shiftsLeft = 8;
}

}  // namespace simulator
