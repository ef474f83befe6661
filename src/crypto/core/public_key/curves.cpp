/*
 * Holds the curve constants as bytes that are worked out from hex literals at compile time, and
 * looks them up by id. The pointer that findCurve returns leads into a constant table, so it stays
 * valid and nobody has to free it.
 */
#include "crypto/core/public_key/curves.h"

namespace crypto {
namespace {

// The bytes that a literal spells in upper-case hex digits.
template <size_t Size>
struct Hex {
  // Size counts the literal's closing zero: 40 digits make a Size of 41 and 20 bytes. Each pair of
  // digits shifts into one byte, so "1C" becomes 1, then 1 << 4 | 12 = 0x1C.
  consteval Hex(const char (&digits)[Size]) {
    for (size_t i = 0; i + 1 < Size; ++i) {
      const int value = digits[i] <= '9' ? digits[i] - '0' : digits[i] - 'A' + 10;
      bytes[i / 2] = uint8_t(bytes[i / 2] << 4 | value);
    }
  }
  std::array<uint8_t, Size / 2> bytes{};
};

// Gives every literal an object of static storage, which the views in the table can point to.
template <Hex Number>
constexpr auto kHex = Number.bytes;

// In both curves a is p - 3. The order n of secp160r1 takes 21 bytes, one more than its p.
constexpr Curve kCurves[] = {
    {CurveId::P192,
     {.p = kHex<"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEFFFFFFFFFFFFFFFF">,
      .a = kHex<"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEFFFFFFFFFFFFFFFC">,
      .b = kHex<"64210519E59C80E70FA7E9AB72243049FEB8DEECC146B9B1">,
      .gx = kHex<"188DA80EB03090F67CBF20EB43A18800F4FF0AFD82FF1012">,
      .gy = kHex<"07192B95FFC8DA78631011ED6B24CDD573F977A11E794811">,
      .n = kHex<"FFFFFFFFFFFFFFFFFFFFFFFF99DEF836146BC9B1B4D22831">},
     kHex<"3045AE6FC8422F64ED579528D38120EAE12196D5">,
     "P-192 prime curve"},
    {CurveId::Secp160r1,
     {.p = kHex<"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7FFFFFFF">,
      .a = kHex<"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7FFFFFFC">,
      .b = kHex<"1C97BEFC54BD7A8B65ACF89F81D4D4ADC565FA45">,
      .gx = kHex<"4A96B5688EF573284664698968C38BB913CBFC82">,
      .gy = kHex<"23A628553168947D59DCC912042351377AC5FB32">,
      .n = kHex<"0100000000000000000001F4C8F927AED3CA752257">},
     kHex<"1053CDE42C14D696E67687561517533BF3F83345">,
     "secp160r1 prime curve"},
};

}  // namespace

const Curve* findCurve(CurveId id) {
  const Curve* curve = std::ranges::find(kCurves, id, &Curve::id);
  return curve == std::end(kCurves) ? nullptr : curve;
}

}  // namespace crypto
