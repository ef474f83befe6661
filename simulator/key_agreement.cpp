/*
 * Answers a host's public key with one of the simulator's own and derives the session key both
 * sides share. The host's point is read from its blob and tested, then the private number
 * multiplies both the curve's generator, giving the public key, and the host's point, giving the
 * shared value. Curve works on affine points with GMP integers, and an empty Point stands for
 * infinity.
 */
#include "simulator/key_agreement.h"

#include <gmpxx.h>

#include <random>

namespace simulator {
namespace {

constexpr size_t kNumberSize = 20;
constexpr size_t kAes128KeySize = 16;
constexpr size_t kAes256KeySize = 32;

// A number in a blob: its length, then room for 72 bytes, filled from the left.
struct Component {
  Field length;
  Range bytes;
};
constexpr Component kPrivate{{12, 4}, {16, 72}};
constexpr Component kX{{88, 4}, {92, 72}};
constexpr Component kY{{164, 4}, {168, 72}};

struct CurvePoint {
  mpz_class x, y;
};

// y^2 = x^3 - 3x + b over the integers modulo p, from SEC 2. No point stands for infinity.
class Curve {
 public:
  using Point = std::optional<CurvePoint>;

  const CurvePoint& generator() const { return generator_; }

  // The range tests come first because add() compares coordinates directly and so needs them below
  // p.
  bool holds(const CurvePoint& point) const {
    const auto& [x, y] = point;
    return x < p_ && y < p_ && reduced(x * x * x - 3 * x + b_ - y * y) == 0;
  }

  // Doubles and adds from the highest bit down: for 5, binary 101, the product runs P, 2P, 4P, 5P.
  // A factor of 0 leaves it at infinity.
  Point multiply(const mpz_class& factor, const CurvePoint& point) const {
    Point product;
    for (size_t bit = mpz_sizeinbase(factor.get_mpz_t(), 2); bit-- > 0;) {
      product = add(product, product);
      if (mpz_tstbit(factor.get_mpz_t(), bit)) product = add(product, point);
    }
    return product;
  }

 private:
  mpz_class reduced(mpz_class value) const {
    mpz_mod(value.get_mpz_t(), value.get_mpz_t(), p_.get_mpz_t());
    return value;
  }

  // Multiplies by the inverse modulo p, so the divisor must not be a multiple of p. The divisor
  // comes by value because it is overwritten with its inverse.
  mpz_class quotient(const mpz_class& dividend, mpz_class divisor) const {
    mpz_invert(divisor.get_mpz_t(), divisor.get_mpz_t(), p_.get_mpz_t());
    return reduced(dividend * divisor);
  }

  Point add(const Point& a, const Point& b) const {
    if (!a || !b) return a ? a : b;
    // Opposite points add up to infinity. Past this test, equal x means equal points with y not 0,
    // so neither slope below divides by zero.
    if (a->x == b->x && reduced(a->y + b->y) == 0) return std::nullopt;
    const mpz_class slope =
        a->x == b->x ? quotient(3 * a->x * a->x - 3, 2 * a->y) : quotient(b->y - a->y, b->x - a->x);
    const mpz_class x = reduced(slope * slope - a->x - b->x);
    return CurvePoint{x, reduced(slope * (a->x - x) - a->y)};
  }

  const mpz_class p_{"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7FFFFFFF", 16};
  const mpz_class b_{"1C97BEFC54BD7A8B65ACF89F81D4D4ADC565FA45", 16};
  const CurvePoint generator_{mpz_class("4A96B5688EF573284664698968C38BB913CBFC82", 16),
                              mpz_class("23A628553168947D59DCC912042351377AC5FB32", 16)};
};

mpz_class toNumber(ByteView bytes) {
  mpz_class number;
  for (const uint8_t byte : bytes) number = number << 8 | byte;
  return number;
}

Bytes toBytes(mpz_class number) {
  // Filled from the right, so a small number gets leading zeros and the length stays fixed.
  Bytes bytes(kNumberSize);
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, number >>= 8) {
    *byte = static_cast<uint8_t>(number.get_ui());
  }
  return bytes;
}

mpz_class numberIn(ByteView blob, const Component& component) {
  return toNumber(Range{0, component.length.get(blob)}.get(component.bytes.get(blob)));
}

Bytes blobOf(const CurvePoint& point, KeyFlaw flaw) {
  Bytes blob(kKeyBlobSize);
  // The flaws touch one field each: a length of 65535 before an unchanged X, or a Y raised by one.
  // The session key is derived as usual in both cases.
  kX.length.set(blob, flaw == KeyFlaw::OverlongLength ? UINT16_MAX : kNumberSize);
  kX.bytes.set(blob, toBytes(point.x));
  kY.length.set(blob, kNumberSize);
  kY.bytes.set(blob, toBytes(point.y + (flaw == KeyFlaw::OffCurve ? 1 : 0)));
  return blob;
}

// The shared value, and where that is too short its first bytes once more, masked with the IV.
Bytes deriveKey(const Bytes& shared, const Security& security) {
  Bytes key(security.keySize == KeySize::Aes128 ? kAes128KeySize : kAes256KeySize);
  for (size_t i = 0; i < key.size(); ++i) {
    // A 16-byte key is just the start of the shared value. In a 32-byte key, bytes 0 to 19 are the
    // shared value and byte 20 is shared[0] ^ iv[0], up to byte 31 with shared[11] ^ iv[11].
    key[i] = i < kNumberSize ? shared[i] : shared[i - kNumberSize] ^ security.iv[i - kNumberSize];
  }
  return key;
}

}  // namespace

Bytes randomPrivateKey() {
  std::random_device random;
  Bytes key(kNumberSize);
  for (uint8_t& byte : key) byte = static_cast<uint8_t>(random());
  return key;
}

std::optional<Agreement> agreeOnKey(ByteView hostBlob, ByteView privateKey,
                                    const Security& security) {
  const Curve curve;
  const CurvePoint host{numberIn(hostBlob, kX), numberIn(hostBlob, kY)};
  if (!curve.holds(host) || toNumber(kPrivate.bytes.get(hostBlob)) != 0) return std::nullopt;

  const mpz_class secret = toNumber(privateKey);
  const auto own = curve.multiply(secret, curve.generator());
  const auto shared = curve.multiply(secret, host);
  // Either product is infinity when the private number is 0, for one; there is then no x to send
  // or to derive from.
  if (!own || !shared) return std::nullopt;
  return Agreement{blobOf(*own, security.keyFlaw), deriveKey(toBytes(shared->x), security)};
}

}  // namespace simulator
