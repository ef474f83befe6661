// Between our numbers and GMP's.
#pragma once

#include <gmpxx.h>

#include "crypto/core_helpers.h"

namespace crypto {

// The leading "0" makes an empty string zero; GMP refuses a text without digits.
inline mpz_class toGmp(ByteView bytes) { return mpz_class("0" + toHex(bytes), 16); }

inline mpz_class toGmp(const PAXE_BigNum& number) {
  mpz_class value;
  // The limbs go in lowest first, without a sign, which is put back afterwards.
  mpz_import(value.get_mpz_t(), number.length(), -1, sizeof(Limb), 0, 0, number.magnitude().data());
  return number.isNegative() ? mpz_class(-value) : value;
}

// The magnitude, without leading zeros.
inline Bytes toBytes(const mpz_class& value) {
  // GMP counts one bit for zero, so zero becomes one zero byte. 256 has 9 bits and takes 2 bytes.
  Bytes bytes((mpz_sizeinbase(value.get_mpz_t(), 2) + 7) / 8);
  mpz_export(bytes.data(), nullptr, 1, 1, 0, 0, value.get_mpz_t());
  return bytes;
}

inline mpz_class nextPrime(mpz_class start) {
  mpz_nextprime(start.get_mpz_t(), start.get_mpz_t());
  return start;
}

// Zero where there is none.
inline mpz_class inverse(const mpz_class& a, const mpz_class& m) {
  mpz_class result;
  return mpz_invert(result.get_mpz_t(), a.get_mpz_t(), m.get_mpz_t()) ? result : 0;
}

}  // namespace crypto
