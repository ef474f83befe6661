#include "crypto/interface/key_store.h"

#include <new>

#include "crypto/interface/key_generation.h"
#include "platform/random.h"

namespace crypto {
namespace {

using namespace key_type;

constexpr size_t kWrapKeySize = 16;
constexpr uint32_t kCurveBits = 160;
constexpr uint32_t kIdMultiplier = 1103515245;
constexpr uint32_t kIdIncrement = 12345;

// The round keys for protected material, for as long as one key is being handled.
class WrapKey {
 public:
  WrapKey(const KeyStore& store, int (*expand)(ByteView, AesKey&)) {
    // The master buffer always holds a key of a size that AES takes.
    static_cast<void>(expand(ByteView(store.master).first(kWrapKeySize), key_));
  }
  ~WrapKey() { KMM_AES_WipeKey(key_); }

  const AesKey& get() const { return key_; }

 private:
  AesKey key_;
};

bool isKnownClass(KeyType type) {
  return isSymmetric(type) || classOf(type) == kRsa || classOf(type) == kEc ||
         classOf(type) == kEcdh;
}

bool isWrapped(const StoredKey& key, size_t index) {
  return (key.type & kProtected) && !KeyRecord::isPublic(index) && key.components[index].length > 0;
}

KeyId drawId(KeyStore& store) {
  do {
    store.idState = store.idState * kIdMultiplier + kIdIncrement;
  } while (store.idState == kNoKey || store.keys.contains(store.idState));
  return store.idState;
}

StoredKey pack(const KeyStore& store, KeyType type, const KeyRecord& record) {
  StoredKey key = {type, record.type, record.curve};
  for (size_t i = 0; i < key.components.size(); ++i) {
    auto& [length, bytes] = key.components[i];
    Output{bytes.data(), &length}.write(record.components[i].view());
    if (isWrapped(key, i)) {
      const ByteView padded = ByteView(bytes).first(KMM_WrappedLength(length) - kWrapUnit);
      // A secret that is not empty fills one unit or more, which is all that a wrap asks.
      static_cast<void>(KMM_AES_KeyWrap(WrapKey(store, KMM_AES_SetEncryptKey).get(), nullptr,
                                        bytes.data(), padded));
    }
  }
  return key;
}

bool unpack(const KeyStore& store, const StoredKey& key, KeyRecord& record) {
  record.type = key.typeWord;
  record.curve = key.curve;
  for (size_t i = 0; i < key.components.size(); ++i) {
    const auto& [length, bytes] = key.components[i];
    uint8_t* target = record.components[i].reset(length).data();
    if (!isWrapped(key, i)) {
      std::copy_n(bytes.begin(), length, target);
    } else if (KMM_AES_KeyUnwrap(WrapKey(store, KMM_AES_SetDecryptKey).get(), nullptr, target,
                                 ByteView(bytes).first(KMM_WrappedLength(length))) <= 0) {
      return false;
    }
  }
  return true;
}

void withhold(KeyRecord::Component& component) {
  KMM_WipeBuffer(component.bytes.data(), component.bytes.size());
  component.length = 0;
}

void keepOnlyRequested(KeyRecord& record, KeyType type) {
  if (!(type & kPrivate)) {
    record.type &= ~kPrivate;
    for (size_t i = 0; i < record.components.size(); ++i) {
      if (!KeyRecord::isPublic(i)) withhold(record.components[i]);
    }
  } else if (!(type & kPublic)) {
    record.type &= ~kPublic;
    // The modulus belongs to both parts of an RSA key.
    withhold(record[KeyRecord::X]);
    if (classOf(type) != kRsa) withhold(record[KeyRecord::Y]);
  }
}

Result generateMaterial(SessionHandle session, uint32_t bits, KeyRecord& record) {
  if (isSymmetric(record.type)) {
    const size_t size = bits / 8;
    if (size == 0 || size > KeyRecord::kMaxComponentSize) return Result::KeySizeInvalid;
    return generate_random_number(session, 8 * size, record[KeyRecord::Secret].reset(size).data());
  }
  if (classOf(record.type) == kRsa) return generate_RSA_keypair(session, record, bits);

  record.curve = bits == kCurveBits ? CurveId::Secp160r1 : CurveId::None;
  return classOf(record.type) == kEc ? generate_EC_keypair(session, record.curve, &record)
                                     : generate_ECDH_keypair(session, record.curve, &record);
}

}  // namespace

std::unique_ptr<KeyStore> KMM_Create() {
  try {
    auto store = std::make_unique<KeyStore>();
    return platform::randomBytes(store->master) ? std::move(store) : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void KMM_Destroy(std::unique_ptr<KeyStore>& store) { store.reset(); }

StoreResult KMM_GenerateKey(SessionHandle session, KeyStore& store, KeyType type, uint32_t bits,
                            KeyId& id) {
  if (!isKnownClass(type)) return StoreResult::UnknownClass;
  KeyRecord record = {.type = type};
  if (failed(generateMaterial(session, bits, record))) return StoreResult::NoKey;
  return KMM_ImportKey(store, type, record, id);
}

StoreResult KMM_ImportKey(KeyStore& store, KeyType type, KeyRecord& record, KeyId& id) {
  if (!isKnownClass(type)) return StoreResult::UnknownClass;
  try {
    id = record.id = store.keys.emplace(drawId(store), pack(store, type, record)).first->first;
  } catch (const std::bad_alloc&) {
    return StoreResult::NoMemory;
  }
  return StoreResult::Ok;
}

StoreResult KMM_ExportKey(const KeyStore& store, KeyType type, KeyId id, KeyRecord& record) {
  record = {};
  const auto entry = store.keys.find(id);
  if (entry == store.keys.end()) return StoreResult::NoKey;

  const KeyType keyClass = classOf(entry->second.type);
  const bool needsPrivateFlag = isSymmetric(keyClass) && keyClass != kRc4;
  if (!(type & keyClass) || (needsPrivateFlag && !(type & kPrivate)) ||
      !unpack(store, entry->second, record)) {
    record = {};
    return StoreResult::Refused;
  }
  record.id = id;
  if (!isSymmetric(keyClass)) keepOnlyRequested(record, type);
  return StoreResult::Ok;
}

StoreResult KMM_DeleteKey(KeyStore& store, KeyId id) {
  return store.keys.erase(id) > 0 ? StoreResult::Ok : StoreResult::NoKey;
}

}  // namespace crypto
