/*
 * Backs a container's RSA slots: a key is generated or set, then used to encrypt, decrypt, sign
 * and verify. The sending side pads a message or digest into a block and raises it to e or d
 * modulo n; the receiving side takes the power first, then decodes or compares. The padding scheme
 * is stored together with the key, so a key call has to come before the others.
 */
#include "crypto/core/public_key/rsa.h"

#include "crypto/core/digest/sha1.h"
#include "crypto/core/number/calculator.h"
#include "crypto/core/public_key/pkcs1.h"
#include "crypto/core/public_key/rsa_key.h"

namespace crypto {
namespace {

struct Context {
  size_t k;
  PaddingId padding = PaddingId::Default;
  RsaKey key;
};

// A number made of zeros alone gives an empty view, by which setKey recognises a zero modulus.
ByteView significant(ByteView number) {
  return {std::ranges::find_if(number, std::identity()), number.end()};
}

// The bare RSA function, to a block of k bytes.
Error exponentiate(const Context& context, const PAXE_BigNum& exponent, ByteView input,
                   RsaBlock& result) {
  if (exponent.isZero()) return PAXE_ERR_INVALID;
  Calculator calc;
  const PAXE_BigNum value = calc.read(input);
  // The power is taken modulo n, so a larger value could not be recovered. A zero n stops here
  // too, as no value is below it.
  if (value >= context.key.n) return PAXE_ERR_TOO_LONG;
  // Written at full length with its leading zeros, because the decoders find their fields by
  // index.
  PAXE_BN_ToOctetString(calc.modPower(value, exponent, context.key.n), result.reset(context.k));
  return calc.error();
}

Error writePower(const Context& context, const PAXE_BigNum& exponent, const RsaBlock& block,
                 Output output) {
  RsaBlock power;
  if (const Error error = exponentiate(context, exponent, block.view(), power)) return error;
  // Without its leading zeros the output can be shorter than k. decrypt and verify accept that,
  // since they read their input as a number.
  output.write(significant(power.view()));
  return PAXE_OK;
}

Error codeMessage(const Context& context, Selector selector, ByteView in, RsaBlock& out) {
  switch (context.padding) {
    case PaddingId::RsaEncryption:
      return PAXE_PKCS1_EncryptionPad(out, in, selector, context.k);
    case PaddingId::RsaOaep:
      return PAXE_PKCS1_OAEP(out, in, selector, context.k);
    case PaddingId::None:
      // Leading zeros are dropped in both directions, so 00 00 05 comes back as 05.
      out.assign(significant(in));
      return PAXE_OK;
    default:
      return PAXE_ERR_INVALID;
  }
}

Error checkDigest(const Context& context, ByteView digest) {
  if (digest.size() > context.k) return PAXE_ERR_TOO_LONG;
  if (context.padding == PaddingId::None) return PAXE_OK;
  const bool signs =
      context.padding == PaddingId::RsaSignature || context.padding == PaddingId::RsaPss;
  // A digest of more than 20 bytes passes, but codeDigest uses only its first 20 when there is a
  // padding.
  return signs && digest.size() >= kSha1Size ? PAXE_OK : PAXE_ERR_INVALID;
}

// For a digest that checkDigest has passed.
Error codeDigest(const Context& context, Selector selector, ByteView digest, RsaBlock& block) {
  if (context.padding == PaddingId::RsaSignature) {
    return PAXE_PKCS1_SignaturePad(block, digest.first(kSha1Size), selector, context.k);
  }
  if (context.padding == PaddingId::RsaPss) {
    const size_t modBits = PAXE_BN_BitLength(context.key.n);
    return PAXE_PKCS1_PSS(block, digest.first(kSha1Size), selector, modBits);
  }
  if (selector == Selector::Encode) block.assign(digest);
  // For Decode the block has k bytes, so with k = 128 a digest of 20 bytes sits behind 108 zeros,
  // which must not count. After Encode the two are equal.
  const bool matches = std::ranges::equal(significant(block.view()), significant(digest));
  return matches ? PAXE_OK : PAXE_ERR_VERIFY;
}

Error generate(Context& context, PaddingId padding, const PAXE_BigNum& e, Output n, Output d) {
  RsaKey key;
  if (const Error error = generateRsaKey(key, context.k, e)) return error;
  // Reached only with a complete key, so a failed generation keeps the old one. An error in
  // writing n or d comes later and leaves the new key in place.
  context.key = key;
  context.padding = padding;
  if (const Error error = writeNumber(key.n, context.k, n)) return error;
  return writeNumber(key.d, context.k, d);
}

Error generateKey(VaultworkContainer* container, PaddingId padding, Output n, Output e, Output d) {
  auto* context = contextOf<Context>(container);
  if (!context) return PAXE_ERR_NULL;
  if (const Error error = generate(*context, padding, PAXE_BN_ZERO, n, d)) return error;
  return writeNumber(context->key.e, context->k, e);
}

Error generateKeyFor(VaultworkContainer* container, PaddingId padding, ByteView e, Output n,
                     Output d) {
  auto* context = contextOf<Context>(container);
  if (!context || isMissing(e)) return PAXE_ERR_NULL;
  if (e.size() > context->k) return PAXE_ERR_TOO_LONG;

  // The search for primes that suit such an exponent might never end.
  const PAXE_BigNum exponent = Calculator().read(e);
  if (PAXE_BN_BitLength(exponent) >= 8 * context->k) return PAXE_ERR_TOO_LONG;
  // An even exponent, zero included, shares the factor 2 with p - 1 for an odd prime p, and so has
  // no inverse to serve as d.
  if (!exponent.isOdd()) return PAXE_ERR_INVALID;
  return generate(*context, padding, exponent, n, d);
}

Error setKey(VaultworkContainer* container, PaddingId padding, ByteView n, ByteView e, ByteView d) {
  auto* context = contextOf<Context>(container);
  if (!context || isMissing(n)) return PAXE_ERR_NULL;
  if (std::max({n.size(), e.size(), d.size()}) > context->k) return PAXE_ERR_TOO_LONG;
  if (significant(n).empty()) return PAXE_ERR_INVALID;

  Calculator calc;
  // The checks above come before the first write, so a call that they refuse changes nothing. From
  // here on, an e or d that is missing keeps its earlier value, even when n is new.
  context->padding = padding;
  context->key.n = calc.read(n);
  if (!isMissing(e)) context->key.e = calc.read(e);
  if (!isMissing(d)) context->key.d = calc.read(d);
  return calc.error();
}

Error encrypt(VaultworkContainer* container, ByteView input, Output output) {
  const auto* context = contextOf<Context>(container);
  if (!context || isMissing(input) || !output.bytes) return PAXE_ERR_NULL;
  if (input.size() > context->k) return PAXE_ERR_TOO_LONG;

  RsaBlock block;
  if (const Error error = codeMessage(*context, Selector::Encode, input, block)) return error;
  return writePower(*context, context->key.e, block, output);
}

Error decrypt(VaultworkContainer* container, ByteView input, Output output) {
  const auto* context = contextOf<Context>(container);
  if (!context || isMissing(input) || !output.bytes) return PAXE_ERR_NULL;
  if (input.size() > context->k) return PAXE_ERR_TOO_LONG;

  RsaBlock block, message;
  if (const Error error = exponentiate(*context, context->key.d, input, block)) return error;
  const Error error = codeMessage(*context, Selector::Decode, block.view(), message);
  // A block that fails to decode leaves the output unwritten.
  if (!error) output.write(message.view());
  return error;
}

Error sign(VaultworkContainer* container, ByteView digest, Output signature) {
  const auto* context = contextOf<Context>(container);
  if (!context || isMissing(digest) || !signature.bytes) return PAXE_ERR_NULL;
  if (const Error error = checkDigest(*context, digest)) return error;

  RsaBlock block;
  if (const Error error = codeDigest(*context, Selector::Encode, digest, block)) return error;
  return writePower(*context, context->key.d, block, signature);
}

// The return value says whether the check could be made, the verdict how it came out. A wrong
// signature can return PAXE_OK, and after an error the verdict is not written, so a caller needs
// to look at both.
Error verify(VaultworkContainer* container, ByteView digest, ByteView signature, Error* verdict) {
  const auto* context = contextOf<Context>(container);
  if (!context || isMissing(digest) || isMissing(signature) || !verdict) return PAXE_ERR_NULL;
  if (signature.size() > context->k) return PAXE_ERR_TOO_LONG;
  if (const Error error = checkDigest(*context, digest)) return error;

  RsaBlock block;
  if (const Error error = exponentiate(*context, context->key.e, signature, block)) return error;
  *verdict = codeDigest(*context, Selector::Decode, digest, block);
  return PAXE_OK;
}

}  // namespace

// Expects 512 to 3072 bits, which give a k from 64 to 384 as the encodings require. The division
// rounds down.
void PAXE_RSA_CreateContext(VaultworkContainer& container, size_t modulusBits) {
  container.context = Context{modulusBits / 8};
  container.rsa = {generateKey, generateKeyFor, setKey};
  container.publicKey = {encrypt, decrypt, sign, verify};
}

}  // namespace crypto
