/*
 * Translates between the interface's families and results and the key types and results of the KMM
 * store. Storing, generating and reading combine a key class with flags for the wanted part and
 * pass that type to a KMM function; deletion needs the ID alone. The store is reached through
 * services(), so all of this needs a running interface.
 */
#include "crypto/interface/stored_keys.h"

#include "crypto/interface/report.h"
#include "crypto/interface/session.h"

namespace crypto {
namespace {

using namespace key_type;

// Stands for a family without keys in the store, such as a digest.
constexpr KeyType kNoClass = 0;

KeyType classOfFamily(Family family) {
  static constexpr std::pair<Family, KeyType> kClasses[] = {
      {Family::Aes, kAes}, {Family::Aria, kAria}, {Family::Des, kDes}, {Family::Tdes, kTdes},
      {Family::Rc4, kRc4}, {Family::Rsa, kRsa},   {Family::Ec, kEc},   {Family::Ecdh, kEcdh}};
  for (const auto& [candidate, keyClass] : kClasses) {
    if (candidate == family) return keyClass;
  }
  return kNoClass;
}

bool hasPairs(KeyType keyClass) { return keyClass != kNoClass && !isSymmetric(keyClass); }

KeyStore& store() { return *services().store; }

Result resultOfStoring(StoreResult result) {
  return result == StoreResult::Ok ? Result::Ok : Result::FunctionFailed;
}

Result refuseId() { return report("Key ID Invaild \n", Result::KeyNotInStore); }

Result getPart(KeyRecord& record, KeyId id, KeyType keyClass, KeyPart part) {
  // For EC the private part is asked for under the pair type, for RSA and ECDH under the private
  // one.
  const KeyType privateFlags = keyClass == kEc ? kPair : kPrivate;
  const KeyType type = keyClass | (part == KeyPart::Public ? kPublic : privateFlags);
  // Exported into a record of its own, so a failure leaves the caller's untouched, and components
  // of the other part are not passed on.
  KeyRecord stored;
  if (KMM_ExportKey(store(), type, id, stored) != StoreResult::Ok) return refuseId();

  record.id = id;
  if (keyClass == kEc) {
    record.type = stored.type;
    record.curve = stored.curve;
  }
  for (size_t i = 0; i < record.components.size(); ++i) {
    // Takes over just the components on the wanted side; the others keep what an earlier call put
    // there. That lets two calls, one for each part, fill a whole record.
    if (KeyRecord::isPublic(i) == (part == KeyPart::Public)) {
      record.components[i] = stored.components[i];
    }
  }
  return Result::Ok;
}

}  // namespace

Result CrAL_StoreKey(Family family, ByteView secret, KeyId& id) {
  // Checked before the secret is assigned to a component, which is limited to kMaxComponentSize
  // bytes.
  if (secret.empty() || secret.size() > KeyRecord::kMaxComponentSize) return Result::KeyInvalid;
  KeyRecord record = {.type = classOfFamily(family) | kPrivate};
  if (!isSymmetric(record.type)) return Result::AlgorithmInvalid;
  record[KeyRecord::Secret].assign(secret);
  return resultOfStoring(KMM_ImportKey(store(), record.type, record, id));
}

Result CrAL_StoreKey(Family family, KeyRecord& record, KeyId& id) {
  const KeyType keyClass = classOfFamily(family);
  if (!hasPairs(keyClass)) return Result::AlgorithmInvalid;
  return resultOfStoring(KMM_ImportKey(store(), keyClass | kPublic, record, id));
}

Result CrAL_GenerateKeyPairInStore(SessionHandle session, Family family, uint32_t bits, KeyId& id) {
  const KeyType keyClass = classOfFamily(family);
  if (!hasPairs(keyClass)) return Result::AlgorithmInvalid;
  return resultOfStoring(KMM_GenerateKey(session, store(), keyClass | kPair, bits, id));
}

Result CrAL_DeleteStoredKey(KeyId id) {
  return KMM_DeleteKey(store(), id) == StoreResult::Ok ? Result::Ok : refuseId();
}

Result CrAL_GetSymmetricKey(Family family, KeyId id, KeyRecord::Component& secret) {
  const KeyType keyClass = classOfFamily(family);
  if (!isSymmetric(keyClass)) return Result::AlgorithmInvalid;
  KeyRecord record;
  // Asks for the same type under which CrAL_StoreKey files a secret.
  if (KMM_ExportKey(store(), keyClass | kPrivate, id, record) != StoreResult::Ok) {
    return report("Key ID or Algorithm Invaild \n", Result::KeyNotInStore);
  }
  secret = record[KeyRecord::Secret];
  return Result::Ok;
}

Result CrAL_GetRSAKey(KeyRecord& record, KeyId id, KeyPart part) {
  return getPart(record, id, kRsa, part);
}

Result CrAL_GetECDHKey(KeyRecord& record, KeyId id, KeyPart part) {
  return getPart(record, id, kEcdh, part);
}

Result CrAL_GetECKey(KeyRecord& record, KeyId id, KeyPart part) {
  return getPart(record, id, kEc, part);
}

Result getWholeRsaKey(KeyRecord& record, KeyId id) {
  const Result result = CrAL_GetRSAKey(record, id, KeyPart::Public);
  // Adds to the record that the public call has filled. If this second call fails, the public part
  // stays in it.
  return failed(result) ? result : CrAL_GetRSAKey(record, id, KeyPart::Private);
}

}  // namespace crypto
