// The interface's functions that make, export, import and delete keys.
#include "crypto/interface/key_blob.h"
#include "crypto/interface/session.h"
#include "crypto/interface/stored_keys.h"

namespace crypto {
namespace {

// A whole RSA operation, beside the one that the session may have under way.
Result runRsa(const CrAL_Session& session, Direction direction, KeyId id, ByteView input,
              Output output) {
  if (session.mapping[Role::KeyPair].family != Family::Rsa) return Result::AlgorithmInvalid;
  KeyRecord key;
  Operation operation(session.mapping, services().iv.data(), direction, id);
  const OperationSlots::Asymmetric& slots = session.slots.asymmetric;

  Result result = getWholeRsaKey(key, id);
  if (!failed(result)) result = slots.init(operation);
  if (!failed(result)) result = slots.run(operation, key, input, output);
  return failed(result) ? result : slots.finish(operation);
}

Result exportPublicKey(Family family, KeyId id, Output blob) {
  const auto get = family == Family::Rsa    ? CrAL_GetRSAKey
                   : family == Family::Ecdh ? CrAL_GetECDHKey
                   : family == Family::Ec   ? CrAL_GetECKey
                                            : nullptr;
  if (!get) return Result::AlgorithmInvalid;
  KeyRecord record;
  if (const Result result = get(record, id, KeyPart::Public); failed(result)) return result;

  if (family == Family::Rsa) {
    CrAL_RSAKeyToBlob(record, blob.bytes);
    blob.setLength(kRsaBlobSize);
  } else {
    CrAL_ECKeyToBlob(record, family, blob.bytes);
    blob.setLength(kEcBlobSize);
  }
  return Result::Ok;
}

Result importPublicKey(Family family, ByteView blob, KeyId& id) {
  if (family != Family::Rsa && family != Family::Ec && family != Family::Ecdh) {
    return Result::AlgorithmInvalid;
  }
  KeyRecord record;
  const Result result =
      family == Family::Rsa ? CrAL_BlobToRSAKey(blob, record) : CrAL_BlobToECKey(blob, record);
  return failed(result) ? result : CrAL_StoreKey(family, record, id);
}

Result wrapSecret(const CrAL_Session& session, KeyId wrappingKey, KeyId id, Output output) {
  const Mechanism mechanism = session.mapping[Role::Symmetric];
  KeyRecord::Component secret;
  const Result result = CrAL_GetSymmetricKey(mechanism.family, id, secret);
  if (failed(result)) return result;
  if (8 * secret.length != CrAL_KeySizeCodeToBits(mechanism.keySize)) return Result::KeyInvalid;
  return runRsa(session, Direction::Encrypt, wrappingKey, secret.view(), output);
}

Result unwrapSecret(const CrAL_Session& session, KeyId unwrappingKey, ByteView wrapped, KeyId& id) {
  KeyRecord::Component secret;
  const Result result =
      runRsa(session, Direction::Decrypt, unwrappingKey, wrapped, secret.output());
  if (failed(result)) return result;
  return CrAL_StoreKey(session.mapping[Role::Symmetric].family, secret.view(), id);
}

// A symmetric key can be imported as it is, but cannot unwrap another.
Result importSecret(Mechanism mechanism, KeyId unwrappingKey, ByteView secret, KeyId& id) {
  mechanism.keySize = CrAL_BitsToKeySizeCode(uint64_t{8} * secret.size());
  if (const Result result = CrAL_CheckKeySize(Role::Symmetric, mechanism); failed(result)) {
    return result;
  }
  return unwrappingKey == kNoKey ? CrAL_StoreKey(mechanism.family, secret, id) : Result::KeyInvalid;
}

}  // namespace

Result C_GenerateKeyPair(SessionHandle handle, KeyId* key) {
  return withSession(handle, key != nullptr, [&](const CrAL_Session& session) {
    const Mechanism mechanism = session.mapping[Role::KeyPair];
    const uint32_t bits = CrAL_KeySizeCodeToBits(mechanism.keySize);
    if (bits == 0) return Result::KeySizeInvalid;
    return CrAL_GenerateKeyPairInStore(handle, mechanism.family, bits, *key);
  });
}

Result C_DeleteKey(SessionHandle handle, KeyId key) {
  return withSession(handle, [&](const CrAL_Session&) { return CrAL_DeleteStoredKey(key); });
}

Result C_WrapKey(SessionHandle handle, KeyId wrappingKey, KeyId key, uint8_t* output,
                 uint32_t* outputLength) {
  return withSession(handle, output && outputLength, [&](const CrAL_Session& session) {
    if (wrappingKey != kNoKey) return wrapSecret(session, wrappingKey, key, {output, outputLength});
    return exportPublicKey(session.mapping[Role::KeyPair].family, key, {output, outputLength});
  });
}

Result C_UnwrapKey(SessionHandle handle, KeyId unwrappingKey, const uint8_t* blob,
                   uint32_t blobLength, KeyId* key) {
  return withSession(handle, blob && blobLength > 0 && key, [&](const CrAL_Session& session) {
    const ByteView bytes(blob, blobLength);
    if (session.mapping.encryptType == EncryptType::Symmetric) {
      return importSecret(session.mapping[Role::Symmetric], unwrappingKey, bytes, *key);
    }
    if (unwrappingKey != kNoKey) return unwrapSecret(session, unwrappingKey, bytes, *key);
    return importPublicKey(session.mapping[Role::KeyPair].family, bytes, *key);
  });
}

}  // namespace crypto
