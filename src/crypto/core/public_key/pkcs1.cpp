/*
 * Builds and checks the padded blocks that go through the RSA function, for two encryption and two
 * signature schemes. Encoders fill a block sized by k or the modulus bits; decoders recover the
 * message or compare with the digest. OAEP and PSS share the MGF1 mask and a layout of zeros,
 * separator and payload. Sizes are subtracted on the assumption that k keeps to its range.
 */
#include "crypto/core/public_key/pkcs1.h"

#include <optional>

#include "crypto/core/digest/sha1.h"
#include "crypto/core/random.h"
#include "platform/random.h"
#include "primitives/byte_order.h"

namespace crypto {
namespace {

using Span = std::span<uint8_t>;

constexpr uint8_t kSignatureBlockType = 0x01;
constexpr uint8_t kEncryptionBlockType = 0x02;
constexpr uint8_t kSeparator = 0x01;
constexpr uint8_t kPssTrailer = 0xbc;
constexpr size_t kEncryptionOverhead = 11;
// A zero byte, the seed, the label's hash and the separator: 1 + 20 + 20 + 1 = 42, so a k of 128
// leaves 86 bytes for the message.
constexpr size_t kOaepOverhead = 2 * kSha1Size + 2;
constexpr size_t kSaltSize = 20;
constexpr uint8_t kSha1DigestInfo[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e,
                                       0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};

// XOR undoes itself, so the same call with the same seed both masks and unmasks.
void addMask(Span target, ByteView seed) {
  RsaBlock mask;
  PAXE_PKCS1_MGF1(mask.reset(target.size()), seed);
  xorBytes(target.data(), target.data(), mask.bytes.data(), target.size());
}

// Ends a run of zeros with the separator and `payload`.
void putAfterSeparator(Span zeros, ByteView payload) {
  // `zeros` must be at least one byte longer than `payload`. With 107 bytes and a payload of 10,
  // the separator lands at index 96 and the payload starts at 97.
  std::ranges::copy(payload, zeros.last(payload.size()).begin());
  zeros[zeros.size() - payload.size() - 1] = kSeparator;
}

// An empty payload behind the separator is a valid result; only a missing separator gives nullopt.
std::optional<ByteView> takeAfterSeparator(ByteView bytes) {
  while (!bytes.empty() && bytes.front() == 0) bytes = bytes.subspan(1);
  if (bytes.empty() || bytes.front() != kSeparator) return std::nullopt;
  return bytes.subspan(1);
}

Error padForEncryption(RsaBlock& out, ByteView message, size_t k) {
  if (message.size() > k - kEncryptionOverhead) return PAXE_ERR_TOO_LONG;
  // The layout is 0, block type, filler, 0, message. Neither zero is written below, so both rely
  // on reset clearing the block.
  const Span block = out.reset(k);
  block[1] = kEncryptionBlockType;
  std::ranges::copy(message, block.last(message.size()).begin());

  RandomState state;
  const Span filler = block.subspan(2, k - message.size() - 3);
  if (const Error error = PAXE_RandomGenerate(state, 8 * filler.size(), filler.data())) {
    return error;
  }
  filler.back() = 0;
  for (size_t i = 0; i < filler.size(); ++i) {
    // A zero would end the filler early in unpadEncrypted, so a value made from its position
    // replaces it. The product can be a multiple of 256, as 255 · 256 is at i = 254; the maximum
    // then turns 0 into 1.
    if (filler[i] == 0) filler[i] = std::max<uint8_t>(uint8_t((i + 1) * (i + 2)), 1);
  }
  return PAXE_OK;
}

Error unpadEncrypted(RsaBlock& out, ByteView block) {
  if (block[0] != 0 || block[1] != kEncryptionBlockType) return PAXE_ERR_INVALID;
  const auto end = std::find(block.begin() + 2, block.end(), 0);
  if (end == block.end()) return PAXE_ERR_INVALID;
  out.assign({end + 1, block.end()});
  return PAXE_OK;
}

Error encodeOaep(RsaBlock& out, ByteView message, size_t k) {
  if (message.size() > k - kOaepOverhead) return PAXE_ERR_TOO_LONG;
  const Span block = out.reset(k);
  const Span seed = block.subspan(1, kSha1Size);
  const Span data = block.subspan(1 + kSha1Size);
  if (!platform::randomBytes(seed)) return PAXE_ERR_FAILED;

  std::ranges::copy(sha1Of({}), data.begin());
  putAfterSeparator(data, message);
  // The order matters: the data is masked from the plain seed, then the seed from the masked data.
  // decodeOaep undoes the two in reverse.
  addMask(data, seed);
  addMask(seed, data);
  return PAXE_OK;
}

Error decodeOaep(RsaBlock& out, ByteView encoded) {
  RsaBlock block;
  block.assign(encoded);
  const Span seed(&block.bytes[1], kSha1Size);
  const Span data(&block.bytes[1 + kSha1Size], encoded.size() - 1 - kSha1Size);
  addMask(seed, data);
  addMask(data, seed);

  // The first byte is judged last: a quick refusal would give it away, which is enough to decrypt.
  const auto message = takeAfterSeparator(data.subspan(kSha1Size));
  const bool labelMatches = std::ranges::equal(data.first(kSha1Size), sha1Of({}));
  if (!message || !labelMatches || encoded[0] != 0) return PAXE_ERR_INVALID;
  out.assign(*message);
  return PAXE_OK;
}

// Returns the size of the padding, which the DigestInfo follows.
size_t padForSignature(RsaBlock& out, ByteView digest, size_t k) {
  const Span block = out.reset(k);
  // For k = 128 this is 128 - 15 - 20 = 93: a zero, the block type, 90 bytes of 0xff, and a zero
  // at index 92.
  const size_t paddingSize = k - sizeof kSha1DigestInfo - kSha1Size;
  block[1] = kSignatureBlockType;
  std::ranges::fill(block.subspan(2, paddingSize - 3), 0xff);
  std::ranges::copy(kSha1DigestInfo, &block[paddingSize]);
  std::ranges::copy(digest, block.last(kSha1Size).begin());
  return paddingSize;
}

Error checkSignaturePadding(ByteView block, ByteView digest) {
  RsaBlock expected;
  // Building the expected block and comparing it whole leaves no byte unchecked. The place of the
  // first difference picks the error: with k = 128, index 40 gives PAXE_ERR_INVALID and index 100
  // PAXE_ERR_VERIFY.
  const size_t paddingSize = padForSignature(expected, digest, block.size());
  const auto alike = size_t(std::ranges::mismatch(block, expected.view()).in1 - block.begin());
  if (alike == block.size()) return PAXE_OK;
  return alike < paddingSize ? PAXE_ERR_INVALID : PAXE_ERR_VERIFY;
}

Sha1Digest saltedHash(ByteView digest, ByteView salt) {
  constexpr uint8_t kZeros[8] = {};
  return sha1Of({kZeros, digest, salt});
}

// A PSS block has one bit less than the modulus: masked data, the salted hash and the trailer.
size_t pssBlockSize(size_t modBits) { return (modBits + 6) / 8; }

Error encodePss(RsaBlock& out, ByteView digest, size_t modBits) {
  const Span block = out.reset(pssBlockSize(modBits));
  const Span data = block.first(block.size() - kSha1Size - 1);
  std::array<uint8_t, kSaltSize> salt;
  if (!platform::randomBytes(salt)) return PAXE_ERR_FAILED;

  const Sha1Digest hash = saltedHash(digest, salt);
  putAfterSeparator(data, salt);
  addMask(data, hash);
  // Keeps the block to modBits - 1 bits, and so below the modulus. For 1024 bits the shift is 1024
  // - 1023 = 1 and the mask 0x7f; for 1025 the shift is 0 and the byte stays whole.
  data[0] &= 0xff >> (8 * block.size() - (modBits - 1));
  std::ranges::copy(hash, &block[data.size()]);
  block.back() = kPssTrailer;
  return PAXE_OK;
}

Error checkPss(ByteView encoded, ByteView digest, size_t modBits) {
  const ByteView block = encoded.last(pssBlockSize(modBits));
  const ByteView excess = encoded.first(encoded.size() - block.size());
  if (block.back() != kPssTrailer || std::ranges::any_of(excess, std::identity())) {
    return PAXE_ERR_VERIFY;
  }

  RsaBlock data;
  data.assign(block.first(block.size() - kSha1Size - 1));
  const ByteView hash = block.subspan(data.length, kSha1Size);
  addMask({data.bytes.data(), data.length}, hash);
  // The first byte, whose top bits the signer has cleared, counts as zero.
  const auto salt = takeAfterSeparator(data.view().subspan(1));
  return salt && std::ranges::equal(hash, saltedHash(digest, *salt)) ? PAXE_OK : PAXE_ERR_VERIFY;
}

}  // namespace

Error PAXE_PKCS1_EncryptionPad(RsaBlock& out, ByteView in, Selector selector, size_t k) {
  if (selector == Selector::Encode) return padForEncryption(out, in, k);
  return selector == Selector::Decode ? unpadEncrypted(out, in) : PAXE_OK;
}

Error PAXE_PKCS1_OAEP(RsaBlock& out, ByteView in, Selector selector, size_t k) {
  if (selector == Selector::Encode) return encodeOaep(out, in, k);
  return selector == Selector::Decode ? decodeOaep(out, in) : PAXE_OK;
}

Error PAXE_PKCS1_SignaturePad(RsaBlock& block, ByteView digest, Selector selector, size_t k) {
  if (selector == Selector::Encode) padForSignature(block, digest, k);
  return selector == Selector::Decode ? checkSignaturePadding(block.view(), digest) : PAXE_OK;
}

Error PAXE_PKCS1_PSS(RsaBlock& block, ByteView digest, Selector selector, size_t modBits) {
  // The least size that passes, 43 bytes, leaves 22 for the masked data: the first byte, the
  // separator and 20 of salt. With one less the separator would fall into the first byte, which
  // checkPss skips.
  if (pssBlockSize(modBits) <= kSha1Size + kSaltSize + 2) return PAXE_ERR_INVALID;
  if (selector == Selector::Encode) return encodePss(block, digest, modBits);
  return selector == Selector::Decode ? checkPss(block.view(), digest, modBits) : PAXE_OK;
}

void PAXE_PKCS1_MGF1(std::span<uint8_t> mask, ByteView seed) {
  for (size_t done = 0; done < mask.size(); done += kSha1Size) {
    uint8_t counter[4];
    primitives::storeBig<uint32_t>(counter, uint32_t(done / kSha1Size));
    const Sha1Digest piece = sha1Of({seed, counter});
    // The last piece is cut to fit: a mask of 107 bytes takes six hashes, and 7 bytes of the
    // sixth.
    std::copy_n(piece.begin(), std::min(kSha1Size, mask.size() - done), &mask[done]);
  }
}

}  // namespace crypto
