// Signed integers of many limbs. They never allocate, and are wiped at their end.
//
// The first argument of an operation is its destination, which may also be an operand. A result
// that exceeds its capacity leaves it as it was and is answered with PAXE_ERR_CAPACITY.
#pragma once

#include <array>
#include <compare>

#include "crypto/core/bytes.h"
#include "crypto/core/error.h"
#include "crypto/core/number/limbs.h"

namespace crypto {

class PAXE_BigNum {
 public:
  // Zero, with the greatest capacity that there is.
  PAXE_BigNum() = default;

  static PAXE_BigNum of(Limb value);

  // Has no leading zero limb, so zero has no limb at all.
  LimbView magnitude() const { return LimbView(limbs_).first(length_); }
  size_t length() const { return length_; }
  bool isNegative() const { return negative_; }
  bool isZero() const { return length_ == 0; }
  bool isOdd() const { return bit(0); }
  bool bit(size_t index) const;

  Error assign(LimbView magnitude, bool negative = false);

 private:
  friend PAXE_BigNum PAXE_BN_Init(size_t capacity);
  friend void PAXE_BN_Clear(PAXE_BigNum& a);

  bool negative_ = false;
  size_t length_ = 0;
  size_t capacity_ = kMaxLimbs;
  SecretArray<Limb, kMaxLimbs> limbs_;
};

// Never destroyed: a thread may still be calculating when the process exits.
extern const PAXE_BigNum& PAXE_BN_ZERO;
extern const PAXE_BigNum& PAXE_BN_ONE;

// A zero with room for so many limbs, at most kMaxLimbs.
PAXE_BigNum PAXE_BN_Init(size_t capacity);
void PAXE_BN_Clear(PAXE_BigNum& a);

// Unlike an assignment, it keeps the destination's capacity.
Error PAXE_BN_Copy(PAXE_BigNum& r, const PAXE_BigNum& a);

// -1, 0 or 1.
int PAXE_BN_CompareAbs(const PAXE_BigNum& a, const PAXE_BigNum& b);
int PAXE_BN_Compare(const PAXE_BigNum& a, const PAXE_BigNum& b);

inline bool operator==(const PAXE_BigNum& a, const PAXE_BigNum& b) {
  return PAXE_BN_Compare(a, b) == 0;
}
inline std::strong_ordering operator<=>(const PAXE_BigNum& a, const PAXE_BigNum& b) {
  return PAXE_BN_Compare(a, b) <=> 0;
}

size_t PAXE_BN_BitLength(const PAXE_BigNum& a);

// Both shift the magnitude and keep the sign.
Error PAXE_BN_ShiftLeft(PAXE_BigNum& r, const PAXE_BigNum& a, size_t bits);
Error PAXE_BN_ShiftRight(PAXE_BigNum& r, const PAXE_BigNum& a, size_t bits);

Error PAXE_BN_Add(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b);
Error PAXE_BN_Sub(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b);
Error PAXE_BN_Mul(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b);

// Rounds towards zero. PAXE_ERR_INVALID for a zero divisor, or when both destinations are null.
Error PAXE_BN_Div(PAXE_BigNum* quotient, PAXE_BigNum* remainder, const PAXE_BigNum& a,
                  const PAXE_BigNum& b);

// Octet strings are big-endian and have no sign.
Error PAXE_BN_FromOctetString(PAXE_BigNum& r, ByteView bytes);

// Both fill all of `bytes`. What does not fit is dropped by the first and refused by the second.
void PAXE_BN_ToOctetString(const PAXE_BigNum& a, std::span<uint8_t> bytes);
Error PAXE_BN_ToFixedOctets(const PAXE_BigNum& a, std::span<uint8_t> bytes);

// The same for a slot's output, which may be left out.
Error writeNumber(const PAXE_BigNum& a, size_t size, Output output);

inline size_t byteLength(const PAXE_BigNum& a) { return (PAXE_BN_BitLength(a) + 7) / 8; }

}  // namespace crypto
