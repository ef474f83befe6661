// From two ECDH keys to a symmetric one, exactly as the scanner does it: nothing is hashed.
#include "crypto/core/number/random_number.h"
#include "crypto/interface/key_generation.h"
#include "crypto/interface/session.h"
#include "crypto/interface/stored_keys.h"

namespace crypto {
namespace {

constexpr KeySize kDerivableSizes[] = {KeySize::Bits64, KeySize::Bits128, KeySize::Bits192,
                                       KeySize::Bits256};
constexpr size_t kLongestKey = 32;

// Into a field of kScalarSize zeros. A peer may have left a number's leading zeros out.
bool alignRight(const KeyRecord::Component& number, uint8_t* field) {
  if (number.length > kScalarSize) return false;
  std::ranges::copy(number.view(), field + kScalarSize - number.length);
  return true;
}

Result agree(KeyId ownKey, KeyId peerKey, std::span<uint8_t> shared) {
  KeyRecord keys;
  Result result = CrAL_GetECDHKey(keys, ownKey, KeyPart::Private);
  if (!failed(result)) result = CrAL_GetECDHKey(keys, peerKey, KeyPart::Public);
  if (failed(result)) return result;
  if (keys[KeyRecord::D].empty()) return Result::KeyInvalid;

  SecretArray<uint8_t, kScalarSize> d;
  std::array<uint8_t, 2 * kScalarSize> point{};
  if (!alignRight(keys[KeyRecord::D], d.data()) || !alignRight(keys[KeyRecord::X], &point[0]) ||
      !alignRight(keys[KeyRecord::Y], &point[kScalarSize])) {
    return Result::KeySizeInvalid;
  }

  const Container ecdh = createOnSecp160r1(AlgorithmId::Ecdh);
  if (!ecdh) return Result::FunctionFailed;
  return PAXE_generateDHKey(Engine::Core, ecdh.get(), point.data(), d.data(), shared);
}

}  // namespace

Result C_DeriveKeyEx(SessionHandle session, KeyId ownKey, KeyId peerKey, KeySize keySize,
                     KeyId* key) {
  if (!key || ownKey == kNoKey || peerKey == kNoKey) return Result::InvalidParameter;
  if (!findSession(session)) return Result::SessionHandleInvalid;
  if (std::ranges::count(kDerivableSizes, keySize) == 0) return Result::KeySizeInvalid;

  // The shared value, and then its start once more under the IV; a key is the front of that.
  SecretArray<uint8_t, kLongestKey> material;
  if (const Result result = agree(ownKey, peerKey, material); failed(result)) return result;
  xorBytes(&material[kScalarSize], material.data(), services().iv.data(),
           kLongestKey - kScalarSize);
  const size_t size = CrAL_KeySizeCodeToBits(keySize) / 8;
  return CrAL_StoreKey(Family::Aes, ByteView(material).first(size), *key);
}

}  // namespace crypto
