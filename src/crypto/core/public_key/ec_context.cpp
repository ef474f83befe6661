/*
 * Keeps a curve, a private number d and a public point Q in a container's context, and fills the
 * slots that set or generate them. The curve has to be set before a key pair is generated, because
 * d is drawn below its order n and Q is d times its point G. New curves and generated pairs are
 * built in locals and stored only when complete.
 */
#include "crypto/core/public_key/ec_context.h"

#include "crypto/core/public_key/ec_multiply.h"

namespace crypto {
namespace {

constexpr size_t kCapacity = 21;

Error readNumber(PAXE_BigNum& number, ByteView bytes) {
  number = PAXE_BN_Init(kCapacity);
  // Whatever goes wrong in loading, such as a number beyond the capacity, is reported as
  // PAXE_ERR_INVALID.
  return PAXE_BN_FromOctetString(number, bytes) ? PAXE_ERR_INVALID : PAXE_OK;
}

}  // namespace

bool isOnCurve(const PAXE_ECContext& context, const PAXE_ECPoint& point) {
  // Without this, x and x + p would pass as two spellings of the same point.
  if (point.X >= context.p || point.Y >= context.p) return false;
  CurveField f(context.p, context.a);
  const auto x = f.enter(point.X);
  // Computes x³ + ax + b as (x² + a) · x + b. With p = 23, a = b = 1 and the point (3, 10), that
  // is 10 · 3 + 1 = 31, or 8, and 10² = 100 is 8 too.
  const auto cubic = f.add(f.multiply(f.add(f.square(x), f.a()), x), f.enter(context.b));
  // After an error in the field the comparison means nothing, so the answer is no.
  return f.square(f.enter(point.Y)) == cubic && !f.error();
}

Error PAXE_EC_KeyGen(PAXE_ECContext& context) {
  RandomState state;
  PAXE_BigNum d;
  PAXE_ECPoint q;
  if (const Error error = drawScalar(d, state, context.n)) return error;
  if (const Error error = PAXE_EC_ScalarMul(context, q, context.G, d)) return error;
  context.d = d;
  context.Q = q;
  return PAXE_OK;
}

Error writeKeyPair(const PAXE_ECContext& context, Output d, Output x, Output y) {
  // The private number goes last, so it is not written when a coordinate fails.
  if (const Error error = writeNumber(context.Q.X, kScalarSize, x)) return error;
  if (const Error error = writeNumber(context.Q.Y, kScalarSize, y)) return error;
  return writeNumber(context.d, kScalarSize, d);
}

Error EC_setCurve(VaultworkContainer* container, const CurveParameters& curve) {
  auto* context = contextOf<PAXE_ECContext>(container);
  const auto& [p, a, b, gx, gy, n] = curve;
  if (!context || std::ranges::any_of(std::array{p, a, b, gx, gy, n}, isMissing)) {
    return PAXE_ERR_NULL;
  }

  // Starting from a copy carries d and Q over to the new curve, and a failed read leaves the
  // context untouched.
  PAXE_ECContext next = *context;
  // PAXE_OK is zero, so the chain stops at the first number that fails. Only p and n must not be
  // zero; a and b may be.
  if (readNumber(next.p, p) || readNumber(next.a, a) || readNumber(next.b, b) ||
      readNumber(next.G.X, gx) || readNumber(next.G.Y, gy) || readNumber(next.n, n) ||
      next.p.isZero() || next.n.isZero()) {
    return PAXE_ERR_INVALID;
  }
  *context = next;
  return PAXE_OK;
}

Error PAXE_EC_SetKeyPair(VaultworkContainer* container, ByteView d, ByteView x, ByteView y) {
  auto* context = contextOf<PAXE_ECContext>(container);
  if (!context) return PAXE_ERR_NULL;
  if (!isMissing(d) && readNumber(context->d, d)) return PAXE_ERR_INVALID;
  // The public point is taken only as a pair. A single coordinate is ignored, and the call still
  // succeeds.
  if (isMissing(x) || isMissing(y)) return PAXE_OK;
  return readNumber(context->Q.X, x) || readNumber(context->Q.Y, y) ? PAXE_ERR_INVALID : PAXE_OK;
}

Error PAXE_EC_GenerateKeyPair(VaultworkContainer* container, Output d, Output x, Output y) {
  auto* context = contextOf<PAXE_ECContext>(container);
  if (!context) return PAXE_ERR_NULL;
  if (const Error error = PAXE_EC_KeyGen(*context)) return error;
  return writeKeyPair(*context, d, x, y);
}

void PAXE_EC_CreateContext(VaultworkContainer& container) {
  container.context = PAXE_ECContext();
  container.ec = {EC_setCurve, PAXE_EC_GenerateKeyPair, PAXE_EC_SetKeyPair};
}

}  // namespace crypto
