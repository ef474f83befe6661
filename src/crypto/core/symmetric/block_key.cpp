#include "crypto/core/symmetric/block_key.h"

#include "primitives/byte_order.h"

namespace crypto {

using primitives::Des;

size_t BlockKey::keySize(AlgorithmId id) {
  switch (id) {
    case AlgorithmId::Des:
      return 8;
    case AlgorithmId::Aes128:
    case AlgorithmId::Tdes:
      return 16;
    case AlgorithmId::Aes192:
    case AlgorithmId::TdesThreeKeys:
      return 24;
    case AlgorithmId::Aes256:
      return 32;
    default:
      return 0;
  }
}

Error BlockKey::set(AlgorithmId id, const uint8_t* key, Direction direction) {
  if (!key) return PAXE_ERR_NULL;
  const ByteView bytes(key, keySize(id));
  if (bytes.empty()) return PAXE_ERR_INVALID;

  // Where there are only two DES keys, the third is the first again.
  const auto des = [&](size_t index) {
    return Des(bytes.subspan(index * Des::kKeySize % bytes.size()).first<Des::kKeySize>());
  };
  direction_ = direction;
  if (id == AlgorithmId::Des) {
    schedule_ = des(0);
  } else if (id == AlgorithmId::Tdes || id == AlgorithmId::TdesThreeKeys) {
    schedule_ = TripleDes{des(0), des(1), des(2)};
  } else if (direction == Direction::Encrypt) {
    PAXE_AES_SetEncryptKey(schedule_.emplace<AesKey>(), bytes);
  } else {
    PAXE_AES_SetDecryptKey(schedule_.emplace<AesKey>(), bytes);
  }
  return PAXE_OK;
}

void BlockKey::apply(const uint8_t* in, uint8_t* out) const {
  if (!aes()) {
    primitives::storeBig<uint64_t>(out, applyDes(primitives::loadBig<uint64_t>(in)));
  } else if (direction_ == Direction::Encrypt) {
    PAXE_AES_EncryptBlock(*aes(), in, out);
  } else {
    PAXE_AES_DecryptBlock(*aes(), in, out);
  }
}

uint64_t BlockKey::applyDes(uint64_t block) const {
  const bool encrypts = direction_ == Direction::Encrypt;
  if (const auto* des = std::get_if<Des>(&schedule_)) {
    return encrypts ? des->encrypt(block) : des->decrypt(block);
  }
  const auto& [first, second, third] = std::get<TripleDes>(schedule_);
  return encrypts ? third.encrypt(second.decrypt(first.encrypt(block)))
                  : first.decrypt(second.encrypt(third.decrypt(block)));
}

}  // namespace crypto
