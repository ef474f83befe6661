// The cryptographic services: sessions that work on keys in one process-wide store.
//
// One call at a time for the whole interface; the caller holds the lock that sees to it. Nothing
// throws. Outside C_Initialize .. C_Finalize the answer is NotInitialized, and for a handle of no
// open session SessionHandleInvalid. A failure inside an algorithm also prints a line on standard
// output, which never holds a secret.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/mechanism.h"
#include "crypto/result.h"

namespace crypto {

using SessionHandle = uint32_t;
using KeyId = uint32_t;

// Neither is ever handed out.
inline constexpr SessionHandle kNoSession = 0;
inline constexpr KeyId kNoKey = 0;

// The forms in which public keys leave and enter.
inline constexpr uint32_t kEcBlobSize = 240;
inline constexpr uint32_t kRsaBlobSize = 4136;

// Reads the fixed IV from the environment variable KF_CRYPTO_IV (32 hex digits; by default
// 000102030405060708090a0b0c0d0e0f). A malformed value is answered with FunctionFailed.
Result C_Initialize();

// Ends all sessions and wipes all keys.
Result C_Finalize();

// At most 101 are open at once. Closing a session deletes no keys.
Result C_OpenSession(SessionHandle* session);
Result C_CloseSession(SessionHandle session);

// Neither touches an operation that has been initialised already.
Result C_ChangeCryptoMapping(SessionHandle session, Role role, Family family, Mode mode,
                             Padding padding, KeySize keySize, Engine engine);
Result C_ChangeEncryptType(SessionHandle session, EncryptType type);

// Of the family and size in the key-pair word.
Result C_GenerateKeyPair(SessionHandle session, KeyId* key);
Result C_DeleteKey(SessionHandle session, KeyId key);

// With kNoKey as `wrappingKey`: writes the public part of `key` as a blob. Fields that it has
// nothing for are not cleared, so `output` should hold zeros. Otherwise: encrypts a symmetric key
// under an RSA key. `output` must hold the blob or the modulus; `outputLength` is only written.
Result C_WrapKey(SessionHandle session, KeyId wrappingKey, KeyId key, uint8_t* output,
                 uint32_t* outputLength);

// Stores what C_WrapKey wrote, which may come from a peer. With kNoKey as `unwrappingKey` and the
// symmetric encrypt type, `blob` is the bytes of a symmetric key.
Result C_UnwrapKey(SessionHandle session, KeyId unwrappingKey, const uint8_t* blob,
                   uint32_t blobLength, KeyId* key);

// Stores the AES key on which two ECDH keys agree. A peer's point that is not on the curve is
// answered with FunctionFailed, and a stopped interface with SessionHandleInvalid.
Result C_DeriveKeyEx(SessionHandle session, KeyId ownKey, KeyId peerKey, KeySize keySize,
                     KeyId* key);

// An operation is one init and one call with the whole input, which ends it whatever the result.
// Each starts from the fixed IV. `outputLength` is only written; `output` may be `input`, and must
// hold the modulus for RSA, and otherwise (inputLength / 16 + 1) * 16 bytes for encrypting and
// inputLength bytes for decrypting. Less than 16 bytes cannot be decrypted.
Result C_EncryptInit(SessionHandle session, KeyId key);
Result C_Encrypt(SessionHandle session, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                 uint32_t* outputLength);
Result C_DecryptInit(SessionHandle session, KeyId key);
Result C_Decrypt(SessionHandle session, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                 uint32_t* outputLength);

// For checking that a caller leaves nothing behind. Both are zero while the interface is stopped.
size_t storedKeyCount();
size_t openSessionCount();

}  // namespace crypto
