/*
 * Gives MD5 and the SHA functions one common shape and offers them through a container's digest
 * slots. installDigest stores a Hash as the context and each slot fetches it from there, so a
 * container works on one digest at a time. A message goes through init, updates and finish;
 * oneShot runs these on the same context and so restarts a digest in progress.
 */
#include "crypto/core/digest/hash.h"

namespace crypto {
namespace {

// The three functions are template arguments, so the lambdas need no captures. The first puts a
// fresh Context into the State variant and must run before the others, because std::get throws
// when the variant holds another type.
template <typename Context, auto Init, auto Update, auto Final>
constexpr HashFunction describe(size_t blockSize, size_t digestSize) {
  using State = HashFunction::State;
  return {blockSize, digestSize, [](State& state) { Init(state.emplace<Context>()); },
          [](State& state, ByteView data) { Update(std::get<Context>(state), data); },
          [](State& state, uint8_t* digest) { Final(std::get<Context>(state), digest); }};
}

Error init(VaultworkContainer* container) {
  auto* hash = contextOf<Hash>(container);
  if (!hash) return PAXE_ERR_NULL;
  hash->restart();
  return PAXE_OK;
}

Error update(VaultworkContainer* container, ByteView data) {
  auto* hash = contextOf<Hash>(container);
  if (!hash) return PAXE_ERR_NULL;
  hash->update(data);
  return PAXE_OK;
}

Error finish(VaultworkContainer* container, uint8_t* digest) {
  auto* hash = contextOf<Hash>(container);
  // A null digest is refused before the hash is finished, so the digest in progress stays as it
  // was.
  if (!hash || !digest) return PAXE_ERR_NULL;
  hash->finish(digest);
  return PAXE_OK;
}

Error oneShot(VaultworkContainer* container, ByteView data, uint8_t* digest) {
  // These tests rely on PAXE_OK being zero: any other answer ends the call early.
  if (const Error error = init(container)) return error;
  if (const Error error = update(container, data)) return error;
  return finish(container, digest);
}

}  // namespace

constinit const HashFunction kMd5 =
    describe<Md5Context, PAXE_MD5_Init, PAXE_MD5_Update, PAXE_MD5_Final>(64,
                                                                         Md5Context::kDigestSize);
constinit const HashFunction kSha1 =
    describe<Sha1Context, PAXE_SHA1_Init, PAXE_SHA1_Update, PAXE_SHA1_Final>(64, kSha1Size);
constinit const HashFunction kSha256 =
    describe<Sha256Context, PAXE_SHA256_Init, PAXE_SHA256_Update, PAXE_SHA256_Final>(64,
                                                                                     kSha256Size);
// SHA-384 shares the context and the update of SHA-512; only its start, its end and its digest
// size differ.
constinit const HashFunction kSha384 =
    describe<Sha512Context, PAXE_SHA384_Init, PAXE_SHA512_Update, PAXE_SHA384_Final>(128,
                                                                                     kSha384Size);
constinit const HashFunction kSha512 =
    describe<Sha512Context, PAXE_SHA512_Init, PAXE_SHA512_Update, PAXE_SHA512_Final>(128,
                                                                                     kSha512Size);

void installDigest(VaultworkContainer& container, const HashFunction& function) {
  container.context = Hash(function);
  container.digest = {init, update, finish, oneShot};
}

}  // namespace crypto
