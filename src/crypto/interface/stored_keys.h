// The running interface's key store, in terms of families and results.
#pragma once

#include "crypto/interface/key_record.h"

namespace crypto {

enum class KeyPart { Public = 1, Private = 2 };

// The bytes of a key of a symmetric family, or a record that is stored as a public key.
Result CrAL_StoreKey(Family family, ByteView secret, KeyId& id);
Result CrAL_StoreKey(Family family, KeyRecord& record, KeyId& id);

Result CrAL_GenerateKeyPairInStore(SessionHandle session, Family family, uint32_t bits, KeyId& id);
Result CrAL_DeleteStoredKey(KeyId id);

Result CrAL_GetSymmetricKey(Family family, KeyId id, KeyRecord::Component& secret);

// Each adds the ID and one part to the record; the last also the type and the curve. The private
// part of a public key is empty.
Result CrAL_GetRSAKey(KeyRecord& record, KeyId id, KeyPart part);
Result CrAL_GetECDHKey(KeyRecord& record, KeyId id, KeyPart part);
Result CrAL_GetECKey(KeyRecord& record, KeyId id, KeyPart part);

// Both parts.
Result getWholeRsaKey(KeyRecord& record, KeyId id);

}  // namespace crypto
