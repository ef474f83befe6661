// The interface's functions that encrypt and decrypt.
#include "crypto/interface/session.h"
#include "crypto/interface/stored_keys.h"
#include "primitives/scope_exit.h"

namespace crypto {
namespace {

// Whatever the cipher, and its block size.
constexpr size_t kShortestCiphertext = 16;

bool isSymmetric(const Operation& operation) {
  return operation.mapping.encryptType == EncryptType::Symmetric;
}

Result startSymmetric(const OperationSlots& slots, Operation& operation) {
  const Mechanism mechanism = operation.mapping[Role::Symmetric];
  if (CrAL_KeySizeCodeToBits(mechanism.keySize) == 0) {
    const bool encrypts = operation.direction == Direction::Encrypt;
    return encrypts ? Result::KeySizeInvalid : Result::FunctionFailed;
  }
  KeyRecord::Component secret;
  const Result result = CrAL_GetSymmetricKey(mechanism.family, operation.key, secret);
  return failed(result) ? result : slots.symmetric.init(operation, secret.view());
}

Result startAsymmetric(const OperationSlots& slots, Operation& operation) {
  if (operation.mapping[Role::KeyPair].family != Family::Rsa) return Result::AlgorithmInvalid;
  KeyRecord key;
  const Result result = getWholeRsaKey(key, operation.key);
  return failed(result) ? result : slots.asymmetric.init(operation);
}

Result runSymmetric(const OperationSlots& slots, Operation& operation, ByteView input,
                    Output output) {
  const Result result = slots.symmetric.update(operation, input, output);
  return failed(result) ? result : slots.symmetric.finish(operation, input, output);
}

Result runAsymmetric(const OperationSlots& slots, Operation& operation, ByteView input,
                     Output output) {
  KeyRecord key;
  if (const Result result = getWholeRsaKey(key, operation.key); failed(result)) return result;
  const Result result = slots.asymmetric.run(operation, key, input, output);
  return failed(result) ? result : slots.asymmetric.finish(operation);
}

Result start(SessionHandle handle, Direction direction, KeyId key) {
  return withSession(handle, [&](CrAL_Session& session) {
    if (session.operation) return Result::OperationActive;
    Operation& operation =
        session.operation.emplace(session.mapping, services().iv.data(), direction, key);
    const Result result = isSymmetric(operation) ? startSymmetric(session.slots, operation)
                                                 : startAsymmetric(session.slots, operation);
    if (failed(result)) session.operation.reset();
    return result;
  });
}

Result run(SessionHandle handle, Direction direction, const uint8_t* bytes, uint32_t length,
           Output output) {
  return withSession(handle, [&](CrAL_Session& session) {
    if (!session.operation || session.operation->direction != direction) {
      return Result::OperationNotInitialized;
    }
    const primitives::ScopeExit end([&] { session.operation.reset(); });

    const size_t shortest = direction == Direction::Decrypt ? kShortestCiphertext : 1;
    if (!bytes || length < shortest || !output.bytes || !output.length) {
      return Result::InvalidParameter;
    }
    output.setLength(0);
    Operation& operation = *session.operation;
    const ByteView input(bytes, length);
    return isSymmetric(operation) ? runSymmetric(session.slots, operation, input, output)
                                  : runAsymmetric(session.slots, operation, input, output);
  });
}

}  // namespace

Result C_EncryptInit(SessionHandle session, KeyId key) {
  return start(session, Direction::Encrypt, key);
}

Result C_DecryptInit(SessionHandle session, KeyId key) {
  return start(session, Direction::Decrypt, key);
}

Result C_Encrypt(SessionHandle session, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                 uint32_t* outputLength) {
  return run(session, Direction::Encrypt, input, inputLength, {output, outputLength});
}

Result C_Decrypt(SessionHandle session, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                 uint32_t* outputLength) {
  return run(session, Direction::Decrypt, input, inputLength, {output, outputLength});
}

}  // namespace crypto
