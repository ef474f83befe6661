/*
 * Builds an RSA key from two random primes of equal length. The loops run until they find what
 * they need or until calc holds an error, so a failed step ends them and becomes the result of
 * generateRsaKey.
 */
#include "crypto/core/public_key/rsa_key.h"

#include "crypto/core/number/calculator.h"
#include "crypto/core/number/prime.h"
#include "crypto/core/number/random_number.h"

namespace crypto {
namespace {

// The larger a random candidate, the less likely it is to pass a round by chance.
size_t primalityRounds(size_t k) { return k >= 256 ? 3 : k >= 128 ? 5 : 15; }

PAXE_BigNum drawOdd(Calculator& calc, RandomState& state, size_t bits) {
  return calc.add(calc.shiftLeft(calc.run(drawNumber, state, bits - 1), 1), PAXE_BN_ONE);
}

// Of exactly 4k bits.
PAXE_BigNum drawPrime(Calculator& calc, RandomState& state, size_t k) {
  const size_t topBit = 4 * k - 1;
  while (!calc.error()) {
    // The top bit is set by hand and an odd number is drawn below it: for k = 128, bit 511 plus at
    // most 511 random bits.
    PAXE_BigNum prime = calc.add(calc.shiftLeft(PAXE_BN_ONE, topBit), drawOdd(calc, state, topBit));
    const Error error = PAXE_BN_IsProbablePrime(prime, primalityRounds(k));
    if (!error) return prime;
    // PAXE_ERR_INVALID only means a composite, which is simply drawn again.
    if (error != PAXE_ERR_INVALID) calc.note(error);
  }
  return {};
}

bool suits(const PAXE_BigNum& e, const PAXE_BigNum& totient) {
  return e < totient && PAXE_BN_Gcd(e, totient) == PAXE_OK;
}

}  // namespace

Error generateRsaKey(RsaKey& key, size_t k, const PAXE_BigNum& e) {
  Calculator calc;
  RandomState state;
  PAXE_BigNum totient;
  key.e = e;
  do {
    const auto p = drawPrime(calc, state, k);
    const auto q = drawPrime(calc, state, k);
    key.n = calc.multiply(p, q);
    totient = calc.multiply(calc.subtract(p, PAXE_BN_ONE), calc.subtract(q, PAXE_BN_ONE));
    // Only a random exponent is redrawn for the same primes. A given one gets new primes instead,
    // which can help only if it is odd, since the totient is even.
    while (e.isZero() && !suits(key.e, totient) && !calc.error()) {
      key.e = drawOdd(calc, state, 8 * k - 8);
    }
  } while (!suits(key.e, totient) && !calc.error());
  key.d = calc.modInverse(key.e, totient);
  return calc.error();
}

}  // namespace crypto
