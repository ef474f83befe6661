/*
 * Turns random bytes into numbers through one shared routine, draw(), which gets its source as a
 * callable. Scalars are drawn over and over until one lies in range.
 */
#include "crypto/core/number/random_number.h"

#include "platform/random.h"

namespace crypto {
namespace {

Error draw(PAXE_BigNum& r, size_t bits, auto fill) {
  if (bits == 0) return r.assign({});
  if (bits > kMaxLimbs * kLimbBits) return PAXE_ERR_CAPACITY;

  Octets<kMaxLimbs * sizeof(Limb)> buffer;
  const std::span bytes = buffer.reset((bits + 7) / 8);
  if (const Error error = fill(bytes)) return error;
  // Cuts the surplus bits off the leading byte. For 10 bits there are 2 bytes, and 0xff >> 6 keeps
  // the lowest two bits of the first.
  bytes[0] &= 0xff >> (8 * bytes.size() - bits);
  return PAXE_BN_FromOctetString(r, bytes);
}

}  // namespace

Error PAXE_BN_Random(PAXE_BigNum& r, size_t bits) {
  return draw(r, bits, [](std::span<uint8_t> bytes) {
    return platform::randomBytes(bytes) ? PAXE_OK : PAXE_ERR_FAILED;
  });
}

Error drawNumber(PAXE_BigNum& r, RandomState& state, size_t bits) {
  return draw(r, bits, [&](std::span<uint8_t> bytes) {
    return PAXE_RandomGenerate(state, bits, bytes.data());
  });
}

Error drawScalar(PAXE_BigNum& r, RandomState& state, const PAXE_BigNum& limit) {
  if (limit <= PAXE_BN_ONE) return PAXE_ERR_INVALID;
  const size_t bits = std::min(8 * kScalarSize, PAXE_BN_BitLength(limit));
  // Drawing again, instead of reducing modulo the limit, favours no value over another.
  do {
    if (const Error error = drawNumber(r, state, bits)) return error;
  } while (!isScalarOf(r, limit));
  return PAXE_OK;
}

}  // namespace crypto
