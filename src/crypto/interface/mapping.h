// A session's mechanism words, and which of them make sense.
#pragma once

#include <array>
#include <cstddef>

#include "crypto/mechanism.h"
#include "crypto/result.h"

namespace crypto {

// The fields of one word, which may hold values that have no name.
struct Mechanism {
  Family family;
  Mode mode;
  Padding padding;
  KeySize keySize;
  Engine engine;

  constexpr uint32_t word() const {
    return uint32_t(family) + uint32_t(mode) + uint32_t(padding) + uint32_t(keySize) +
           uint32_t(engine);
  }
};

enum class MechanismField : uint32_t { Engine, KeySize, Mode, Family, Padding };

struct Mapping {
  static constexpr Mechanism kDefaultRsa = {Family::Rsa, Mode::None, Padding::Oaep,
                                            KeySize::Bits1024, Engine::Core};
  static constexpr Mechanism kDefaultAes = {Family::Aes, Mode::Cbc, Padding::None, KeySize::Bits128,
                                            Engine::Core};
  static constexpr Mechanism kDefaultDigest = {.family = Family::Sha1, .engine = Engine::Core};

  Mechanism operator[](Role role) const;

  // In the order of Role.
  std::array<uint32_t, 5> words = {kDefaultRsa.word(), kDefaultAes.word(), kDefaultDigest.word(),
                                   kDefaultRsa.word(), kDefaultRsa.word()};
  EncryptType encryptType = EncryptType::Symmetric;
};

// Masked, not shifted. Zero for an unknown role or field.
uint32_t CrAL_GetMechanismField(const Mapping& mapping, Role role, MechanismField field);

// Zero, and KeySize::None, where there is no counterpart.
uint32_t CrAL_KeySizeCodeToBits(KeySize code);
KeySize CrAL_BitsToKeySizeCode(uint64_t bits);

// A mechanism that passes may still be refused by the operation that uses it.
Result CrAL_CheckMapping(Role role, const Mechanism& mechanism);
Result CrAL_CheckKeySize(Role role, const Mechanism& mechanism);

}  // namespace crypto
