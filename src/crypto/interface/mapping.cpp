/*
 * Takes mechanism words apart into fields, translates key size codes to bits and back, and decides
 * which combinations of fields a role may have. Mapping's subscript masks out one field after
 * another; the fields keep their place in the word, so Mechanism::word() can add them up again.
 * CrAL_CheckMapping runs the checks of engine, algorithm, mode, key size and padding in a fixed
 * order, and the first refusal is the result.
 */
#include "crypto/interface/mapping.h"

#include <algorithm>

namespace crypto {
namespace {

// In the order of MechanismField.
constexpr uint32_t kFieldMasks[] = {0x0000000f, 0x00000ff0, 0x0000f000, 0x00ff0000, 0x0f000000};

// The codes count through these in steps of kCodeStep.
constexpr uint32_t kKeyBits[] = {0,   40,  48,  56,  64,  72,  80,  88,   96,  104,
                                 112, 120, 128, 160, 192, 256, 512, 1024, 2048};
// So code 192 has index 12 and means 128 bits, and 1024 bits, at index 17, have code 272.
constexpr uint32_t kCodeStep = 16;

constexpr Result passIf(bool condition, Result refusal) { return condition ? Result::Ok : refusal; }

bool usesKeyPair(Role role) { return role != Role::Symmetric && role != Role::Digest; }

// The Aria family and the Aria engine go only with each other: AES under the Aria engine is
// refused, as is ARIA under Core.
Result CrAL_CheckEngine(Role, const Mechanism& m) {
  const bool agree = (m.engine == Engine::Aria) == (m.family == Family::Aria);
  return passIf(agree && m.engine != Engine::Unavailable, Result::AlgorithmInvalid);
}

Result CrAL_CheckAlgorithm(Role role, const Mechanism& m) {
  // A caller may cast any number to Role; C_ChangeCryptoMapping uses it as an index into the words
  // once this has passed.
  if (role > Role::Verification) return Result::MappingTableInvalid;
  // Relies on the order of Family: the symmetric ones end with Rc4 and the digests begin with Md5.
  // A value below Rc4 that has no name passes here and is refused by takesKeySize.
  if (role == Role::Symmetric) return passIf(m.family <= Family::Rc4, Result::AlgorithmInvalid);
  if (role == Role::Digest) return passIf(m.family >= Family::Md5, Result::AlgorithmInvalid);
  return passIf(m.family == Family::Rsa || m.family == Family::Ec || m.family == Family::Ecdh,
                Result::AlgorithmInvalid);
}

Result CrAL_CheckMode(Role role, const Mechanism& m) {
  return passIf(role != Role::Symmetric || (m.mode >= Mode::Ecb && m.mode <= Mode::Ctr),
                Result::ModeInvalid);
}

bool takesKeySize(const Mechanism& m) {
  // Zero for a code without a size, which every family below refuses.
  const uint32_t bits = CrAL_KeySizeCodeToBits(m.keySize);
  switch (m.family) {
    case Family::Aes:
    case Family::Aria:
      // Under an engine that is none, it is the operation that refuses.
      if (bits == 160) return m.engine != Engine::Core && m.engine != Engine::Aria;
      return bits >= 128 && bits <= 256;
    case Family::Des:
      return bits == 64;
    case Family::Tdes:
      return bits == 128 || bits == 192;
    case Family::Rc4:
      return bits >= 40 && bits <= 128;
    case Family::Rsa:
      return bits >= 512;
    case Family::Ec:
    case Family::Ecdh:
      return bits == 160;
    default:
      return false;
  }
}

Result CrAL_CheckPadding(Role role, const Mechanism& m) {
  if (role == Role::Symmetric) return passIf(m.padding < Padding::Oaep, Result::PaddingInvalid);
  const bool isForBlocks = m.padding == Padding::Default || m.padding == Padding::Pkcs7;
  return passIf(!(usesKeyPair(role) && m.family == Family::Rsa && isForBlocks),
                Result::PaddingInvalid);
}

}  // namespace

Mechanism Mapping::operator[](Role role) const {
  const auto field = [&](MechanismField name) { return CrAL_GetMechanismField(*this, role, name); };
  return {Family(field(MechanismField::Family)), Mode(field(MechanismField::Mode)),
          Padding(field(MechanismField::Padding)), KeySize(field(MechanismField::KeySize)),
          Engine(field(MechanismField::Engine))};
}

uint32_t CrAL_GetMechanismField(const Mapping& mapping, Role role, MechanismField field) {
  if (role > Role::Verification || field > MechanismField::Padding) return 0;
  return mapping.words[size_t(role)] & kFieldMasks[size_t(field)];
}

uint32_t CrAL_KeySizeCodeToBits(KeySize code) {
  const uint32_t index = uint32_t(code) / kCodeStep;
  // The remainder keeps a code such as 200 from passing for its neighbour 192.
  return uint32_t(code) % kCodeStep == 0 && index < std::size(kKeyBits) ? kKeyBits[index] : 0;
}

KeySize CrAL_BitsToKeySizeCode(uint64_t bits) {
  const uint32_t* entry = std::ranges::find(kKeyBits, bits);
  return entry == std::end(kKeyBits) ? KeySize::None : KeySize((entry - kKeyBits) * kCodeStep);
}

Result CrAL_CheckKeySize(Role role, const Mechanism& mechanism) {
  return passIf(role == Role::Digest || takesKeySize(mechanism), Result::KeySizeInvalid);
}

Result CrAL_CheckMapping(Role role, const Mechanism& mechanism) {
  for (const auto check : {CrAL_CheckEngine, CrAL_CheckAlgorithm, CrAL_CheckMode, CrAL_CheckKeySize,
                           CrAL_CheckPadding}) {
    if (const Result result = check(role, mechanism); failed(result)) return result;
  }
  return Result::Ok;
}

}  // namespace crypto
