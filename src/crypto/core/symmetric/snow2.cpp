#include "crypto/core/symmetric/snow2.h"

#include "crypto/core/symmetric/galois_field.h"
#include "primitives/byte_order.h"

namespace crypto {
namespace {

using primitives::loadBig;

constexpr size_t kWordSize = 4;
constexpr int kInitialClocks = 32;
constexpr size_t kIvCells[] = {9, 10, 12, 15};
constexpr GaloisField kSnowField = {0x1a9};

// A byte times a polynomial in α whose coefficients are the given powers of β.
constexpr ByteTable<uint32_t> timesPowers(std::array<unsigned, 4> exponents) {
  uint32_t factors = 0;
  for (const unsigned exponent : exponents) factors = factors << 8 | kSnowField.power(2, exponent);
  return tabulate([factors](uint8_t byte) { return kSnowField.scale(factors, byte); });
}

constexpr auto kTimesAlpha = timesPowers({23, 245, 48, 239});
constexpr auto kOverAlpha = timesPowers({16, 39, 6, 64});

// A column of an AES round, whose first row is the lowest byte.
constexpr auto kMixedBox =
    tabulate([](uint8_t byte) { return kAesField.scale(0x03010102, kAesBox[byte]); });

uint32_t substitute(uint32_t word) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    result ^= std::rotl(kMixedBox[uint8_t(word >> shift)], shift);
  }
  return result;
}

uint32_t& cell(Snow2Context& context, size_t index) {
  return context.ring[(context.position + index) % context.ring.size()];
}

uint32_t machineOutput(Snow2Context& context) {
  return (cell(context, 15) + context.machine[0]) ^ context.machine[1];
}

void advance(Snow2Context& context, uint32_t feedback) {
  auto& r = context.machine;
  const uint32_t r1 = cell(context, 5) + r[1];
  r[1] = substitute(r[0]);
  r[0] = r1;

  const uint32_t s0 = cell(context, 0);
  const uint32_t s11 = cell(context, 11);
  cell(context, 0) = (s0 << 8 ^ kTimesAlpha[s0 >> 24]) ^ cell(context, 2) ^
                     (s11 >> 8 ^ kOverAlpha[uint8_t(s11)]) ^ feedback;
  context.position = (context.position + 1) % context.ring.size();
}

Error init(VaultworkContainer* container, ModeId, PaddingId, ByteView key, const uint8_t* iv) {
  auto* context = contextOf<Snow2Context>(container);
  if (!context || isMissing(key) || !iv) return PAXE_ERR_NULL;
  if (key.size() != 16 && key.size() != 32) return PAXE_ERR_INVALID;
  PAXE_SNOW2_Init(*context, key, iv);
  return PAXE_OK;
}

Error update(VaultworkContainer* container, ByteView input, Output output) {
  auto* context = contextOf<Snow2Context>(container);
  if (!context || isMissing(input) || !output.bytes) return PAXE_ERR_NULL;
  if (input.size() % kWordSize != 0) return PAXE_ERR_INVALID;

  size_t done = 0;
  const auto apply = [&](uint32_t word) {
    primitives::storeBig<uint32_t>(output.bytes + done, loadBig<uint32_t>(&input[done]) ^ word);
    done += kWordSize;
  };
  for (SecretArray<uint32_t, 16> words; input.size() - done >= words.size() * kWordSize;) {
    PAXE_SNOW2_Keystream16(*context, words);
    std::ranges::for_each(words, apply);
  }
  while (done < input.size()) apply(PAXE_SNOW2_KeystreamWord(*context));
  output.setLength(done);
  return PAXE_OK;
}

}  // namespace

void PAXE_SNOW2_Init(Snow2Context& context, ByteView key, const uint8_t* iv) {
  context = {};
  // From the newest cell down: the key, its complement, and so on until the register is full.
  const size_t keyWords = key.size() / kWordSize;
  for (size_t i = 0; i < context.ring.size(); ++i) {
    const uint32_t word = loadBig<uint32_t>(&key[i % keyWords * kWordSize]);
    cell(context, 15 - i) = i / keyWords % 2 == 0 ? word : ~word;
  }
  for (size_t i = 0; i < std::size(kIvCells); ++i) {
    cell(context, kIvCells[i]) ^= loadBig<uint32_t>(iv + i * kWordSize);
  }
  for (int i = 0; i < kInitialClocks; ++i) advance(context, machineOutput(context));
}

uint32_t PAXE_SNOW2_KeystreamWord(Snow2Context& context) {
  advance(context, 0);
  return machineOutput(context) ^ cell(context, 0);
}

void PAXE_SNOW2_Keystream16(Snow2Context& context, std::span<uint32_t, 16> words) {
  for (uint32_t& word : words) word = PAXE_SNOW2_KeystreamWord(context);
}

void installSnow2(VaultworkContainer& container) {
  container.context = Snow2Context();
  container.cipher = {init, update};
}

}  // namespace crypto
