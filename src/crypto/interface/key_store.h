// The key store: keys in memory, each under an ID. IDs are no secret; every store hands out the
// same sequence.
#pragma once

#include <map>
#include <memory>

#include "crypto/interface/key_record.h"
#include "crypto/interface/key_wrap.h"

namespace crypto {

// Version 14 of clang-format takes the attribute for the start of a braced value.
// clang-format off
enum class [[nodiscard]] StoreResult {
  Ok = 0,
  UnknownClass = 1,
  NoMemory = 2,
  NoKey = 5,    // there is none under the ID, or none could be generated
  Refused = 7,  // it is not of the type asked for, or its protected form is damaged
};
// clang-format on

struct StoredKey {
  // A secret of a protected key is KMM_WrappedLength(length) bytes, unless it is empty.
  struct Component {
    uint32_t length = 0;
    SecretArray<uint8_t, KMM_WrappedLength(KeyRecord::kMaxComponentSize)> bytes;
  };

  KeyType type;      // what it was stored as
  KeyType typeWord;  // what its record said
  CurveId curve;
  std::array<Component, KeyRecord::kComponentCount> components;
};

struct KeyStore {
  static constexpr uint32_t kFirstIdState = 481526;

  std::map<KeyId, StoredKey> keys;
  uint32_t idState = kFirstIdState;
  SecretArray<uint8_t, 1024> master;  // begins with the key that protected keys are wrapped under
};

// Null when memory is short or the system's random source fails.
std::unique_ptr<KeyStore> KMM_Create();
void KMM_Destroy(std::unique_ptr<KeyStore>& store);

// With the engines that the session's words name. Nothing is stored when that fails.
StoreResult KMM_GenerateKey(SessionHandle session, KeyStore& store, KeyType type, uint32_t bits,
                            KeyId& id);

// Also writes the new ID into the record.
StoreResult KMM_ImportKey(KeyStore& store, KeyType type, KeyRecord& record, KeyId& id);

// The classes must agree; the flags of `type` choose the parts, and a part that the key lacks comes
// out empty. After a failure the record is empty.
StoreResult KMM_ExportKey(const KeyStore& store, KeyType type, KeyId id, KeyRecord& record);

StoreResult KMM_DeleteKey(KeyStore& store, KeyId id);

}  // namespace crypto
