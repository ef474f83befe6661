#pragma once

#include <variant>

#include "crypto/core/container.h"
#include "crypto/core/symmetric/aes.h"
#include "primitives/des.h"

namespace crypto {

enum class Direction { Encrypt = 1, Decrypt = 2 };

// The expanded key of AES, DES or TDES, which runs its cipher in one direction.
class BlockKey {
 public:
  // Zero for an id that is not one of these ciphers. Tdes is the form with two keys.
  static size_t keySize(AlgorithmId id);

  // Reads keySize(id) bytes. Comes before any other call.
  Error set(AlgorithmId id, const uint8_t* key, Direction direction);

  size_t blockSize() const { return aes() ? kAesBlockSize : primitives::Des::kBlockSize; }

  // `out` may be `in`.
  void apply(const uint8_t* in, uint8_t* out) const;

  // Null for the other ciphers.
  const AesKey* aes() const { return std::get_if<AesKey>(&schedule_); }

 private:
  using TripleDes = std::array<primitives::Des, 3>;

  uint64_t applyDes(uint64_t block) const;

  std::variant<AesKey, primitives::Des, TripleDes> schedule_;
  Direction direction_ = Direction::Encrypt;
};

}  // namespace crypto
