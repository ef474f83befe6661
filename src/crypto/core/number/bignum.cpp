/*
 * Implements signed numbers as a sign and a magnitude of limbs, the lowest limb first. An
 * operation typically calculates in a Scratch of its own with the helpers from limbs and then
 * hands the result to assign. That is where leading zeros are trimmed, the capacity is checked and
 * the sign is settled, which lets a destination double as an operand.
 */
#include "crypto/core/number/bignum.h"

#include <bit>

#include "primitives/immortal.h"

namespace crypto {
namespace {

// a + b, where b is taken to have the given sign.
Error addSigned(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b, bool bIsNegative) {
  const bool aIsLarger = PAXE_BN_CompareAbs(a, b) >= 0;
  const LimbView larger = (aIsLarger ? a : b).magnitude();
  const LimbView smaller = (aIsLarger ? b : a).magnitude();

  // The spare limb takes the carry of an addition.
  Scratch result(larger.size() + 1, larger);
  if (a.isNegative() == bIsNegative) {
    limbs::add(result.limbs(), smaller);
  } else {
    // Taking the smaller from the larger cannot borrow, and the larger one's sign wins: 5 + (-8)
    // calculates 8 - 5 and gives -3.
    limbs::subtract(result.limbs(), smaller);
  }
  return r.assign(result.limbs(), aIsLarger ? a.isNegative() : bIsNegative);
}

primitives::Immortal<PAXE_BigNum> zero, one(PAXE_BigNum::of(1));

}  // namespace

const PAXE_BigNum& PAXE_BN_ZERO = *zero;
const PAXE_BigNum& PAXE_BN_ONE = *one;

PAXE_BigNum PAXE_BigNum::of(Limb value) {
  PAXE_BigNum number;
  // A new number has room for the greatest; one limb always fits.
  static_cast<void>(number.assign({&value, 1}));
  return number;
}

bool PAXE_BigNum::bit(size_t index) const {
  // A bit beyond the top limb reads as zero. The length test also keeps out limbs that a longer,
  // earlier value left behind.
  return index / kLimbBits < length_ && (limbs_[index / kLimbBits] >> index % kLimbBits & 1);
}

Error PAXE_BigNum::assign(LimbView magnitude, bool negative) {
  magnitude = limbs::trimmed(magnitude);
  // Checked before anything is written, so a refusal leaves the number intact.
  if (magnitude.size() > capacity_) return PAXE_ERR_CAPACITY;
  // Not std::copy: the limbs may be our own.
  for (size_t i = 0; i < magnitude.size(); ++i) limbs_[i] = magnitude[i];
  length_ = magnitude.size();
  // Zero is never negative, so -3 + 3 equals any other zero.
  negative_ = negative && !isZero();
  return PAXE_OK;
}

PAXE_BigNum PAXE_BN_Init(size_t capacity) {
  PAXE_BigNum number;
  number.capacity_ = std::min(capacity, kMaxLimbs);
  return number;
}

void PAXE_BN_Clear(PAXE_BigNum& a) { a = PAXE_BN_Init(a.capacity_); }

Error PAXE_BN_Copy(PAXE_BigNum& r, const PAXE_BigNum& a) {
  return r.assign(a.magnitude(), a.isNegative());
}

int PAXE_BN_CompareAbs(const PAXE_BigNum& a, const PAXE_BigNum& b) {
  return limbs::compare(a.magnitude(), b.magnitude());
}

int PAXE_BN_Compare(const PAXE_BigNum& a, const PAXE_BigNum& b) {
  // With differing signs, 1 stands for a positive a and is turned round below for a negative one.
  // Between two negatives the larger magnitude is the smaller number: -2 against -3 gives 1.
  const int order = a.isNegative() == b.isNegative() ? PAXE_BN_CompareAbs(a, b) : 1;
  return a.isNegative() ? -order : order;
}

size_t PAXE_BN_BitLength(const PAXE_BigNum& a) {
  return a.isZero() ? 0 : a.length() * kLimbBits - size_t(std::countl_zero(a.magnitude().back()));
}

Error PAXE_BN_ShiftLeft(PAXE_BigNum& r, const PAXE_BigNum& a, size_t bits) {
  // Zero fits however far it is shifted, so it is answered before the range check.
  if (a.isZero()) return r.assign({});
  const size_t wholeLimbs = bits / kLimbBits;
  if (wholeLimbs >= kMaxLimbs) return PAXE_ERR_CAPACITY;

  // With 32-bit limbs, a shift by 40 moves one whole limb and then 8 bits; the extra limb catches
  // what leaves the top.
  Scratch result(wholeLimbs + a.length() + 1);
  std::ranges::copy(a.magnitude(), &result.limbs()[wholeLimbs]);
  limbs::shiftLeft(result.limbs(), bits % kLimbBits);
  return r.assign(result.limbs(), a.isNegative());
}

Error PAXE_BN_ShiftRight(PAXE_BigNum& r, const PAXE_BigNum& a, size_t bits) {
  // A shift past the end keeps no limbs and gives zero. As the sign is set aside, -5 shifted by 1
  // gives -2.
  const LimbView kept = a.magnitude().subspan(std::min(bits / kLimbBits, a.length()));
  Scratch result(kept.size(), kept);
  limbs::shiftRight(result.limbs(), bits % kLimbBits);
  return r.assign(result.limbs(), a.isNegative());
}

Error PAXE_BN_Add(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b) {
  return addSigned(r, a, b, b.isNegative());
}

Error PAXE_BN_Sub(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b) {
  return addSigned(r, a, b, !b.isNegative());
}

Error PAXE_BN_Mul(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b) {
  Scratch product(a.length() + b.length());
  limbs::multiply(product.limbs(), a.magnitude(), b.magnitude());
  return r.assign(product.limbs(), a.isNegative() != b.isNegative());
}

Error PAXE_BN_Div(PAXE_BigNum* quotient, PAXE_BigNum* remainder, const PAXE_BigNum& a,
                  const PAXE_BigNum& b) {
  if ((!quotient && !remainder) || b.isZero()) return PAXE_ERR_INVALID;
  // Both signs are read now, since writing the quotient may overwrite a or b.
  const bool aIsNegative = a.isNegative();
  const bool signsDiffer = aIsNegative != b.isNegative();

  // divide needs a spare top limb, and leaves the remainder in rest. -7 / 2 gives -3 and remainder
  // -1.
  Scratch rest(a.length() + 1, a.magnitude());
  Scratch digits(a.length() + 1);
  limbs::divide(rest.limbs(), b.magnitude(), digits.limbs());
  if (quotient) {
    if (const Error error = quotient->assign(digits.limbs(), signsDiffer)) return error;
  }
  return remainder ? remainder->assign(rest.limbs(), aIsNegative) : PAXE_OK;
}

Error PAXE_BN_FromOctetString(PAXE_BigNum& r, ByteView bytes) {
  while (!bytes.empty() && bytes.front() == 0) bytes = bytes.subspan(1);
  if (bytes.size() > kMaxLimbs * sizeof(Limb)) return PAXE_ERR_CAPACITY;

  // Rounds up to whole limbs. With 32-bit limbs, the bytes 01 02 03 04 05 take two: 0x02030405 and
  // then 0x01.
  Scratch result((bytes.size() + sizeof(Limb) - 1) / sizeof(Limb));
  for (size_t i = 0; i < bytes.size(); ++i) {
    result.limbs()[i / sizeof(Limb)] |= Limb{bytes[bytes.size() - 1 - i]} << 8 * (i % sizeof(Limb));
  }
  return r.assign(result.limbs());
}

void PAXE_BN_ToOctetString(const PAXE_BigNum& a, std::span<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const Limb limb = i / sizeof(Limb) < a.length() ? a.magnitude()[i / sizeof(Limb)] : 0;
    // Fills from the last byte backwards, so 0x0102 in four bytes becomes 00 00 01 02.
    bytes[bytes.size() - 1 - i] = uint8_t(limb >> 8 * (i % sizeof(Limb)));
  }
}

Error PAXE_BN_ToFixedOctets(const PAXE_BigNum& a, std::span<uint8_t> bytes) {
  if (isMissing(bytes)) return PAXE_ERR_NULL;
  if (byteLength(a) > bytes.size()) return PAXE_ERR_CAPACITY;
  PAXE_BN_ToOctetString(a, bytes);
  return PAXE_OK;
}

Error writeNumber(const PAXE_BigNum& a, size_t size, Output output) {
  // Without a buffer the caller still learns the size.
  if (output.bytes) {
    if (const Error error = PAXE_BN_ToFixedOctets(a, {output.bytes, size})) return error;
  }
  output.setLength(size);
  return PAXE_OK;
}

}  // namespace crypto
