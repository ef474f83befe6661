/*
 * Makes a container for an algorithm id by finding the id in a table of installers.
 * create_VaultworkContainer allocates a container with empty slots and hands it to the installer,
 * which fits it out for the algorithm. The caller owns the result through Container, whose deleter
 * comes back to destroy_VaultworkContainer.
 */
#include "crypto/core/container.h"

#include <cstdio>
#include <new>

#include "crypto/core/digest/hash.h"
#include "crypto/core/digest/mac.h"
#include "crypto/core/public_key/dsa.h"
#include "crypto/core/public_key/ecdh.h"
#include "crypto/core/public_key/ecdsa.h"
#include "crypto/core/public_key/rsa.h"
#include "crypto/core/random.h"
#include "crypto/core/symmetric/block_cipher.h"
#include "crypto/core/symmetric/rc4.h"
#include "crypto/core/symmetric/snow2.h"

namespace crypto {
namespace {

// Pairs an id with the function that fits out a new container for it. Lambdas without captures
// convert to this pointer type, which lets a row fix a hash function or a key size.
struct Algorithm {
  AlgorithmId id;
  void (*install)(VaultworkContainer&);
};

// Ids without a row, such as None and TdesThreeKeys, get no container.
constexpr Algorithm kAlgorithms[] = {
    {AlgorithmId::Random, installRandom},
    {AlgorithmId::Md5, [](auto& container) { installDigest(container, kMd5); }},
    {AlgorithmId::Sha1, [](auto& container) { installDigest(container, kSha1); }},
    {AlgorithmId::Sha256, [](auto& container) { installDigest(container, kSha256); }},
    {AlgorithmId::Sha384, [](auto& container) { installDigest(container, kSha384); }},
    {AlgorithmId::Sha512, [](auto& container) { installDigest(container, kSha512); }},
    {AlgorithmId::AesCmac, installCmac},
    {AlgorithmId::HmacMd5, [](auto& container) { installHmac(container, kMd5); }},
    {AlgorithmId::HmacSha1, [](auto& container) { installHmac(container, kSha1); }},
    {AlgorithmId::HmacSha256, [](auto& container) { installHmac(container, kSha256); }},
    {AlgorithmId::HmacSha384, [](auto& container) { installHmac(container, kSha384); }},
    {AlgorithmId::HmacSha512, [](auto& container) { installHmac(container, kSha512); }},
    {AlgorithmId::Aes128, installBlockCipher},
    {AlgorithmId::Aes192, installBlockCipher},
    {AlgorithmId::Aes256, installBlockCipher},
    {AlgorithmId::Des, installBlockCipher},
    {AlgorithmId::Tdes, installBlockCipher},
    {AlgorithmId::Rc4, installRc4},
    {AlgorithmId::Snow2, installSnow2},
    {AlgorithmId::Rsa, [](auto& container) { PAXE_RSA_CreateContext(container, 1024); }},
    {AlgorithmId::Rsa512, [](auto& container) { PAXE_RSA_CreateContext(container, 512); }},
    {AlgorithmId::Rsa1024, [](auto& container) { PAXE_RSA_CreateContext(container, 1024); }},
    {AlgorithmId::Rsa2048, [](auto& container) { PAXE_RSA_CreateContext(container, 2048); }},
    {AlgorithmId::Rsa3072, [](auto& container) { PAXE_RSA_CreateContext(container, 3072); }},
    {AlgorithmId::Dsa, PAXE_DSA_CreateContext},
    {AlgorithmId::Ecdsa, installEcdsa},
    {AlgorithmId::Ecdh, installEcdh},
};

}  // namespace

Container create_VaultworkContainer(AlgorithmId id) {
  const auto* algorithm = std::ranges::find(kAlgorithms, id, &Algorithm::id);
  if (algorithm == std::end(kAlgorithms)) return nullptr;

  Container container;
  try {
    // The id is set before the installer runs, so an installer that serves several ids can tell
    // them apart.
    container.reset(new VaultworkContainer{id});
    algorithm->install(*container);
  } catch (const std::bad_alloc&) {
    // The pointer is still null if the container's own allocation failed, and set if the installer
    // ran out of memory, so it tells which of the two to report.
    std::printf("[CrAL] create_VaultworkContainer : new(%s) fail.\n",
                container ? "crt->ctx" : "crt");
    // Frees a partly installed container, so that the caller gets either a complete one or null.
    container.reset();
  }
  return container;
}

// Deleting the container also destroys the context inside its std::any. Null is allowed, as delete
// ignores it.
void destroy_VaultworkContainer(VaultworkContainer* container) { delete container; }

}  // namespace crypto
