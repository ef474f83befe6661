// Keys on the wire. Words are big-endian, and a component is left-aligned in its field:
//
//   RSA          ID, type,        8 × (length, 512 bytes)    d, e, n and five more
//   EC and ECDH  ID, type, curve, 3 × (length,  72 bytes)    d, x, y
#pragma once

#include "crypto/interface/key_record.h"

namespace crypto {

// Both write the ID and the public part, and the second for Family::Ec also the type and the curve.
// What else `blob` holds is taken for a record in the host's byte order, and converted along.
void CrAL_RSAKeyToBlob(const KeyRecord& record, uint8_t* blob);
void CrAL_ECKeyToBlob(const KeyRecord& record, Family family, uint8_t* blob);

// KeySizeInvalid for a blob of the wrong size, and for a length that exceeds its field.
Result CrAL_BlobToRSAKey(ByteView blob, KeyRecord& record);
Result CrAL_BlobToECKey(ByteView blob, KeyRecord& record);

}  // namespace crypto
