/*
 * Fills the slots for RSA encryption and for RSA and ECDSA signatures. Each init picks an
 * algorithm from its role's word and puts a container for it into the operation; the run slot then
 * loads the key into that container and does the work, and finish releases it. A run needs an init
 * that has succeeded, since it uses the container without a test for null. Failures of the core
 * come back as FunctionFailed, after a line has been printed.
 */
#include "crypto/interface/operation.h"
#include "crypto/interface/report.h"

namespace crypto {
namespace {

// What an operation prints when the key is refused, and when the work fails.
struct Lines {
  const char* key;
  const char* work;
};

constexpr Lines kRsaEncrypt = {"VAULTWORK Encrypt RSA Key Set fail!! check error code[%d]\n",
                               "VAULTWORK RSA Encrypt fail!! check error code\n"};
constexpr Lines kRsaDecrypt = {"VAULTWORK Decrypt RSA Key Set fail!! check error code[%d]\n",
                               "VAULTWORK RSA Decrypt fail!! check error code[%d]\n"};
constexpr Lines kRsaSign = {"VAULTWORK Sign RSA Key Set fail!! check error code[%d]\n",
                            "VAULTWORK RSA Sign fail!! check error code[%d]\n"};
constexpr Lines kRsaVerify = {"VAULTWORK Verify RSA Key Set fail!! check error code[%d]\n",
                              "VAULTWORK RSA Verify fail!! check error code[%d]\n"};
constexpr Lines kEcdsaSign = {"VAULTWORK Sign ECDSA Key Set fail!! check error code[%d]\n",
                              "VAULTWORK ECDSA Sign fail!! check error code[%d]\n"};
constexpr Lines kEcdsaVerify = {"VAULTWORK Verify ECDSA Key Set fail!! check error code[%d]\n",
                                "VAULTWORK ECDSA Verify fail!! check error code[%d]\n"};

AlgorithmId rsaAlgorithm(KeySize size) {
  if (size == KeySize::Bits512) return AlgorithmId::Rsa512;
  if (size == KeySize::Bits1024) return AlgorithmId::Rsa1024;
  return size == KeySize::Bits2048 ? AlgorithmId::Rsa2048 : AlgorithmId::None;
}

// One body for three roles: Word is fixed at compile time, so each instance has the plain
// signature that a slot needs and still reads its own word.
template <Role Word>
Result init(Operation& operation) {
  const Mechanism mechanism = operation.mapping[Word];
  // Ec is good for signatures only. Under KeyPair it is refused by the next line as an algorithm.
  const bool isEcdsa = mechanism.family == Family::Ec && Word != Role::KeyPair;
  if (!isEcdsa && mechanism.family != Family::Rsa) return Result::AlgorithmInvalid;
  if (mechanism.engine != Engine::Core) return Result::EngineInvalid;
  return holdContainer(operation, isEcdsa ? AlgorithmId::Ecdsa : rsaAlgorithm(mechanism.keySize));
}

// Gives an RSA or ECDSA container the part of the key that it is going to need.
Result loadKey(VaultworkContainer* container, const KeyRecord& key, bool isPrivate,
               PaddingId padding, const Lines& lines) {
  // D is empty in a record that holds just a public key, and such a record cannot sign or decrypt.
  if (isPrivate && key[KeyRecord::D].empty()) return Result::KeyInvalid;
  const ByteView d = isPrivate ? key[KeyRecord::D].view() : ByteView();
  // Only one half is handed over: D for private work, E or X and Y for public, with empty views
  // for the rest. N belongs to both.
  const auto ifPublic = [&](KeyRecord::Index i) { return isPrivate ? ByteView() : key[i].view(); };

  if (container->id != AlgorithmId::Ecdsa) {
    const ByteView n = key[KeyRecord::N].view();
    return checked(container->rsa.setKey(container, padding, n, ifPublic(KeyRecord::E), d),
                   lines.key);
  }
  // No other curve gets as far as findCurve, whose result is dereferenced without a test.
  if (key.curve != CurveId::Secp160r1) return Result::InvalidParameter;
  const Result curve = checked(container->ec.setCurve(container, findCurve(key.curve)->parameters),
                               "Vaultwork EC_setCurve is failed.\n");
  if (failed(curve)) return curve;
  return checked(
      container->ec.setKeyPair(container, d, ifPublic(KeyRecord::X), ifPublic(KeyRecord::Y)),
      lines.key);
}

Result crypt(Operation& operation, const KeyRecord& key, ByteView input, Output output) {
  const Padding padding = operation.info.keyPairPadding;
  if (padding != Padding::Oaep && padding != Padding::None) return Result::PaddingInvalid;

  VaultworkContainer* rsa = operation.holder.container.get();
  // The direction chooses both the part of the key and the slot: decryption takes the private
  // part, encryption the public one.
  const bool decrypts = operation.direction == Direction::Decrypt;
  const Lines& lines = decrypts ? kRsaDecrypt : kRsaEncrypt;
  const PaddingId id = padding == Padding::Oaep ? PaddingId::RsaOaep : PaddingId::None;
  if (const Result result = loadKey(rsa, key, decrypts, id, lines); failed(result)) return result;
  const auto slot = decrypts ? rsa->publicKey.decrypt : rsa->publicKey.encrypt;
  return checked(slot(rsa, input, output), lines.work);
}

Result sign(Operation& operation, const KeyRecord& key, ByteView digest, Output signature) {
  VaultworkContainer* container = operation.holder.container.get();
  const Lines& lines = container->id == AlgorithmId::Ecdsa ? kEcdsaSign : kRsaSign;
  // RsaPss matters to RSA alone; loadKey does not pass it on for ECDSA.
  const Result loaded = loadKey(container, key, /*isPrivate=*/true, PaddingId::RsaPss, lines);
  if (failed(loaded)) return loaded;
  return checked(container->publicKey.sign(container, digest, signature), lines.work);
}

Result verify(Operation& operation, const KeyRecord& key, ByteView digest, ByteView signature) {
  VaultworkContainer* container = operation.holder.container.get();
  const Lines& lines = container->id == AlgorithmId::Ecdsa ? kEcdsaVerify : kRsaVerify;
  const Result loaded = loadKey(container, key, /*isPrivate=*/false, PaddingId::RsaPss, lines);
  if (failed(loaded)) return loaded;
  // Starts as a failure, so that a verify which returns without a verdict does not count as a good
  // signature.
  Error verdict = PAXE_ERR_VERIFY;
  const Error error = container->publicKey.verify(container, digest, signature, &verdict);
  // An error of the call comes before the verdict. Either one ends as FunctionFailed, and Ok takes
  // both to be zero.
  return checked(error ? error : verdict, lines.work);
}

}  // namespace

void installPublicKeySlots(OperationSlots& slots) {
  slots.asymmetric = {init<Role::KeyPair>, crypt, releaseContexts};
  slots.signing = {init<Role::Signing>, sign, releaseContexts};
  slots.verification = {init<Role::Verification>, verify, releaseContexts};
}

}  // namespace crypto
