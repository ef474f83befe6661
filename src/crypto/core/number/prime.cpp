/*
 * Sorts out composites cheaply by common factors with fixed words, then puts the survivors through
 * rounds of Miller and Rabin's test with random bases. A witness is noted in the Calculator as
 * PAXE_ERR_INVALID, which also ends the rounds.
 */
#include "crypto/core/number/prime.h"

#include <numeric>

#include "crypto/core/number/calculator.h"
#include "crypto/core/number/random_number.h"

namespace crypto {
namespace {

// Products of small primes, most of them cut to 32 bits. Whatever factors that leaves a word with,
// a large number that shares one is composite.
constexpr Limb kTrialWords[] = {0xc8e15f2a, 0x16fa4227, 0x87b81da9, 0xda38c071, 0xfdb17c23,
                                0xfe5e796b, 0xc7e4cbf5, 0x7eb0f0b1, 0xb72efc93, 0xf46cee57,
                                0x80b2c2bb, 0x34a77199, 0x447d1bd5, 0xea4c7c31, 0xf046d45b,
                                0xff55a7bf, 0x9b287041, 0x85663bef, 0x7856625b};

bool sharesFactor(LimbView n, Limb word) {
  uint64_t remainder = 0;
  // Long division from the top limb. The remainder stays below a 32-bit word, so the shifted value
  // fits 64 bits.
  for (size_t i = n.size(); i-- > 0;) remainder = (remainder << kLimbBits | n[i]) % word;
  // gcd(word, n mod word) equals gcd(word, n), so one division tests all the primes in the word.
  return std::gcd(word, Limb(remainder)) != 1;
}

bool isWitness(Calculator& calc, const PAXE_BigNum& base, const PAXE_BigNum& n) {
  const PAXE_BigNum minusOne = calc.subtract(n, PAXE_BN_ONE);
  // Splits n - 1 into an odd part times 2 to the power of twos. For n = 13, 12 is 3 · 2², and base
  // 2 gives 2³ = 8, then 8² = 64, which is -1 modulo 13: no witness. Bit 0 is skipped because n is
  // odd.
  size_t twos = 1;
  while (!minusOne.bit(twos)) ++twos;

  PAXE_BigNum y = calc.modPower(base, calc.shiftRight(minusOne, twos), n);
  if (y == PAXE_BN_ONE) return false;
  while (--twos > 0 && y != minusOne) y = calc.modMultiply(y, y, n);
  return y != minusOne;
}

}  // namespace

Error PAXE_BN_IsProbablePrime(const PAXE_BigNum& n, size_t rounds) {
  if (n <= PAXE_BN_ONE || !n.isOdd()) return PAXE_ERR_INVALID;
  for (const Limb word : kTrialWords) {
    if (sharesFactor(n.magnitude(), word)) return PAXE_ERR_INVALID;
  }

  Calculator calc;
  for (size_t round = 0; round < rounds && !calc.error(); ++round) {
    const PAXE_BigNum base = calc.mod(calc.run(PAXE_BN_Random, PAXE_BN_BitLength(n)), n);
    if (isWitness(calc, base, n)) calc.note(PAXE_ERR_INVALID);
  }
  return calc.error();
}

}  // namespace crypto
