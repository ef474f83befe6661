/*
 * Feeds the same long message to the module and to libgcrypt and compares the SHA-256 and SHA-512
 * digests.
 */
#include <gcrypt.h>

#include "crypto/core_helpers.h"

namespace crypto {
namespace {

TEST(AgainstLibgcrypt, Sha2CountsMoreBitsThanAWordHolds) {
  gcry_check_version(nullptr);
  const Bytes mebibyte = noise(1 << 20, 1);
  for (const auto& [id, peerId] : {std::pair(AlgorithmId::Sha256, GCRY_MD_SHA256),
                                   std::pair(AlgorithmId::Sha512, GCRY_MD_SHA512)}) {
    const Container c = create_VaultworkContainer(id);
    gcry_md_hd_t peer = nullptr;
    ASSERT_EQ(gcry_md_open(&peer, peerId, 0), 0u);
    // 513 MiB are 4,303,355,904 bits, just over 2³² = 4,294,967,296. With 512 the low word of the
    // count would be exactly zero.
    for (int i = 0; i < 513; ++i) {
      ASSERT_EQ(c->digest.update(c.get(), mebibyte), PAXE_OK);
      gcry_md_write(peer, mebibyte.data(), mebibyte.size());
    }
    Bytes digest(gcry_md_get_algo_dlen(peerId));
    ASSERT_EQ(c->digest.finish(c.get(), digest.data()), PAXE_OK);
    EXPECT_EQ(toHex(digest), toHex({gcry_md_read(peer, peerId), digest.size()}));
    gcry_md_close(peer);
  }
}

}  // namespace
}  // namespace crypto
