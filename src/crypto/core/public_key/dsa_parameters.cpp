/*
 * Derives q and then p from one random seed by hashing it with SHA-1, and looks for a generator
 * once both are prime. The seed is shared state: each step hashes it and moves it on, so the order
 * of the calls determines the result. PAXE_ERR_INVALID from tryPrimes means a fresh start with
 * another seed, while other errors end the search.
 */
#include "crypto/core/public_key/dsa_parameters.h"

#include "crypto/core/digest/sha1.h"
#include "crypto/core/number/calculator.h"
#include "crypto/core/number/prime.h"
#include "crypto/core/number/random_number.h"
#include "platform/random.h"
#include "primitives/byte_order.h"

namespace crypto {
namespace {

using Seed = std::array<uint8_t, kSha1Size>;

constexpr size_t kRoundsForQ = 18;
constexpr size_t kRoundsForP = 5;
constexpr int kMaxCandidatesPerSeed = 4096;
constexpr size_t kMaxDigestsInP = 7;

// Adds one to the byte at `lowest` and carries towards `end`.
void increment(auto lowest, auto end) {
  while (lowest != end && ++*lowest == 0) ++lowest;
}

// The last four bytes are a little-endian word, which carries into the bytes before it.
void advance(Seed& seed, uint32_t step) {
  uint8_t* field = &seed[seed.size() - sizeof step];
  const uint32_t word = primitives::loadLittle<uint32_t>(field) + step;
  primitives::storeLittle<uint32_t>(field, word);
  // A sum below the step has wrapped round: 0xfffffffe + 5 gives 3. The reverse iterators carry
  // into the bytes in front of the word.
  if (word < step) increment(seed.rbegin() + sizeof step, seed.rend());
}

// The top bit fixes the length of the number and the lowest makes it odd.
void setOuterBits(std::span<uint8_t> number) {
  number.front() |= 0x80;
  number.back() |= 0x01;
}

PAXE_BigNum candidateForQ(Calculator& calc, Seed& seed) {
  Sha1Digest sum{};
  // XORs the digests of the seed and of the seed plus one, and leaves the seed two steps on. Here
  // the first byte is the lowest of the counter.
  for (int i = 0; i < 2; ++i) {
    xorBytes(sum.data(), sum.data(), sha1Of({seed}).data(), sum.size());
    increment(seed.begin(), seed.end());
  }
  setOuterBits(sum);
  return calc.read(sum);
}

// One more than a multiple of 2q; it may turn out a bit short.
PAXE_BigNum candidateForP(Calculator& calc, Seed& seed, const PAXE_BigNum& q, size_t bits) {
  // Rounds up to whole digests: 1024 bits need 1023 / 160 + 1 = 7, and 512 need 4.
  const size_t digests = (bits - 1) / (8 * kSha1Size) + 1;
  std::array<uint8_t, kMaxDigestsInP * kSha1Size> w{};
  for (size_t i = 1; i <= digests; ++i) {
    // Fills w from its end, so the first digest is the least significant. Surplus bytes at the
    // front are cut off below.
    std::ranges::copy(sha1Of({seed}), &w[w.size() - i * kSha1Size]);
    advance(seed, uint32_t(digests + 1));
  }
  const std::span low = std::span(w).last(bits / 8);
  low.front() |= 0x80;
  const PAXE_BigNum x = calc.read(low);
  // With q = 11 and x = 150, 150 mod 22 is 18, which gives 132 + 1 = 133. So 2q divides p - 1,
  // which makes p odd as well.
  return calc.add(calc.subtract(x, calc.mod(x, calc.add(q, q))), PAXE_BN_ONE);
}

// PAXE_ERR_INVALID when this seed leads to no pair of primes.
Error tryPrimes(DsaParameters& parameters, Seed& seed, size_t bits) {
  Calculator calc;
  parameters.q = candidateForQ(calc, seed);
  if (const Error error = PAXE_BN_IsProbablePrime(parameters.q, kRoundsForQ)) return error;

  for (int i = 0; i < kMaxCandidatesPerSeed; ++i) {
    parameters.p = candidateForP(calc, seed, parameters.q, bits);
    // Rounding down to the multiple of 2q can clear the top bit, and such a candidate is too
    // short.
    if (parameters.p.bit(bits - 1)) return PAXE_BN_IsProbablePrime(parameters.p, kRoundsForP);
  }
  return PAXE_ERR_INVALID;
}

Error findGenerator(DsaParameters& parameters, const Seed& seed, size_t bits) {
  auto& [p, q, g] = parameters;
  RandomState state;
  std::copy_n(seed.begin(), kAesBlockSize, state.emplace().begin());

  Calculator calc;
  PAXE_BigNum cofactor;
  // Raising h to (p - 1) / q gives an element whose order divides q. As q is prime, anything but 1
  // has order q exactly.
  calc.note(PAXE_BN_Div(&cofactor, nullptr, calc.subtract(p, PAXE_BN_ONE), q));
  // Clearing g gets the loop started. An h of p or more is dropped and leaves g as it was, so
  // another is drawn.
  for (PAXE_BN_Clear(g); g <= PAXE_BN_ONE && !calc.error();) {
    const PAXE_BigNum h = calc.run(drawNumber, state, bits);
    if (h < p) g = calc.modPower(h, cofactor, p);
  }
  return calc.error();
}

}  // namespace

Error generateDsaParameters(DsaParameters& parameters, size_t bits) {
  Seed seed;
  // Starts as the error that asks for a seed, so that the loop runs at least once.
  Error error = PAXE_ERR_INVALID;
  while (error == PAXE_ERR_INVALID) {
    if (!platform::randomBytes(seed)) return PAXE_ERR_FAILED;
    setOuterBits(seed);
    error = tryPrimes(parameters, seed, bits);
  }
  return error ? error : findGenerator(parameters, seed, bits);
}

}  // namespace crypto
