// What the kernels on the AES instructions share.
#pragma once

#include "crypto/core/symmetric/aes.h"
#include "primitives/byte_order.h"

namespace crypto {

// So many independent registers keep the AES units busy while each waits for its previous round.
inline constexpr size_t kAesLanes = 8;

// The round keys as the instructions take them.
class RoundKeys {
 public:
  explicit RoundKeys(const AesKey& key) : rounds_(key.rounds) {
    for (size_t i = 0; i < key.words.size(); ++i) {
      primitives::storeBig<uint32_t>(&bytes_[4 * i], key.words[i]);
    }
  }

  size_t rounds() const { return rounds_; }
  const uint8_t* operator[](size_t round) const { return &bytes_[round * kAesBlockSize]; }

 private:
  SecretArray<uint8_t, (kMaxAesRounds + 1) * kAesBlockSize> bytes_;
  size_t rounds_;
};

}  // namespace crypto
