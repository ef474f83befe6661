#include "scan/cral/session_instance.h"

#include "framework/base/global_locks.h"
#include "framework/log/logger.h"

namespace KelvaneFramework::CrALSDK::Inner {
namespace {

using namespace crypto;
using enum SCrALResult;

constexpr uint32_t kWrappedAesKeySize = 44;

// The interface serves one call at a time, whatever its session.
Result locked(auto function, auto... arguments) {
  const SLock lock(globalLock<GlobalLock::Cryptography>());
  return function(arguments...);
}

SCrALResult resultOf(Result result) {
  switch (result) {
    case Result::Ok:
      return SUCCESS;
    case Result::FunctionNotSupported:
      return NOT_SUPPORTED;
    case Result::KeySizeInvalid:
      return INVALID_PARAMETER;
    default:
      return UNKNOWN;
  }
}

SCrALResult check(const char* operation, const char* function, Result result) {
  if (result != Result::Ok) {
    KF_LOG(kLogCrypto, Debug, "SCrALSessionInstance::%ts: %ts failed: %ts", operation, function,
           resultText(result));
  }
  return resultOf(result);
}

SCrALResult checkStep(const char* operation, const char* setting, SCrALResult result) {
  if (result != SUCCESS) {
    KF_LOG(kLogCrypto, Debug, "SCrALSessionInstance::%ts: unable to change %ts", operation,
           setting);
  }
  return result;
}

}  // namespace

struct SCrALSessionInstance::Cipher {
  const char* operation;
  const char* initName;
  decltype(&C_EncryptInit) init;
  const char* runName;
  decltype(&C_Encrypt) run;
  uint32_t longestResult;
};

uint32_t CryptoMapping::wrappedSize() const {
  if (family == Family::Ecdh) return kEcBlobSize;
  return family == Family::Aes ? kWrappedAesKeySize : 1;
}

SCrALResult SCrALSessionInstance::open() {
  if (!isClosed()) return MISUSE;
  SessionHandle handle = kNoSession;
  const Result result = locked(C_OpenSession, &handle);
  if (result == Result::Ok) {
    handle_ = handle;
  } else {
    KF_LOG(kLogCrypto, Error, "SCrALSessionInstance::open: C_OpenSession failed: %ts",
           resultText(result));
  }
  return resultOf(result);
}

void SCrALSessionInstance::close() {
  if (isClosed()) return;
  if (const Result result = locked(C_CloseSession, handle_); result != Result::Ok) {
    KF_LOG(kLogCrypto, Error, "SCrALSessionInstance::close: C_CloseSession failed: %ts",
           resultText(result));
  }
  handle_ = kNoSession;
}

SCrALResult SCrALSessionInstance::changeEncryptType(EncryptType type) {
  if (isClosed()) return MISUSE;
  return check(__func__, "C_ChangeEncryptType", locked(C_ChangeEncryptType, handle_, type));
}

SCrALResult SCrALSessionInstance::changeCryptoMapping(const CryptoMapping& mapping) {
  if (isClosed()) return MISUSE;
  return check(__func__, "C_ChangeCryptoMapping",
               locked(C_ChangeCryptoMapping, handle_, mapping.role, mapping.family, mapping.mode,
                      mapping.padding, mapping.keySize, mapping.engine));
}

SCrALResult SCrALSessionInstance::useMapping(const char* operation, const CryptoMapping& mapping) {
  return checkStep(operation, "crypto mapping", changeCryptoMapping(mapping));
}

SCrALResult SCrALSessionInstance::useTypeAndMapping(const char* operation,
                                                    const CryptoMapping& mapping) {
  if (mapping.role == Role::KeyPair || mapping.role == Role::Symmetric) {
    const auto type =
        mapping.role == Role::KeyPair ? EncryptType::Asymmetric : EncryptType::Symmetric;
    const SCrALResult result = checkStep(operation, "encrypt type", changeEncryptType(type));
    if (result != SUCCESS) return result;
  }
  return useMapping(operation, mapping);
}

SCrALResult SCrALSessionInstance::generateKeyPair(const CryptoMapping& mapping,
                                                  SCrALKeyInstance& key) {
  if (isClosed()) return MISUSE;
  if (const SCrALResult result = useMapping(__func__, mapping); result != SUCCESS) return result;
  key.mapping = mapping;
  return check(__func__, "C_GenerateKeyPair", locked(C_GenerateKeyPair, handle_, &key.handle));
}

SCrALResult SCrALSessionInstance::unwrapKey(const CryptoMapping& mapping,
                                            std::span<const uint8_t> blob, SCrALKeyInstance& key) {
  if (isClosed()) return MISUSE;
  if (const SCrALResult result = useTypeAndMapping(__func__, mapping); result != SUCCESS) {
    return result;
  }
  key.mapping = mapping;
  return check(
      __func__, "C_UnwrapKey",
      locked(C_UnwrapKey, handle_, kNoKey, blob.data(), uint32_t(blob.size()), &key.handle));
}

SCrALResult SCrALSessionInstance::deriveKey(const SCrALKeyInstance& privateKey,
                                            const SCrALKeyInstance& publicKey, KeySize keySize,
                                            SCrALKeyInstance& key) {
  if (isClosed()) return MISUSE;
  if (privateKey.mapping != kKeyPairMapping || publicKey.mapping != kKeyPairMapping) {
    return INVALID_PARAMETER;
  }
  if (const SCrALResult result = useMapping(__func__, kKeyPairMapping); result != SUCCESS) {
    return result;
  }
  key.mapping = {Role::Symmetric, Family::Aes, Mode::Cbc, Padding::Pkcs7, keySize, Engine::Core};
  return check(
      __func__, "C_DeriveKeyEx",
      locked(C_DeriveKeyEx, handle_, privateKey.handle, publicKey.handle, keySize, &key.handle));
}

SCrALResult SCrALSessionInstance::deleteKey(KeyId key) {
  if (isClosed()) return MISUSE;
  return check(__func__, "C_DeleteKey", locked(C_DeleteKey, handle_, key));
}

SCrALResult SCrALSessionInstance::wrapKey(const SCrALKeyInstance& key, std::span<uint8_t> output,
                                          uint32_t& produced) {
  if (isClosed()) return MISUSE;
  const uint32_t longestResult = key.mapping.wrappedSize();
  if (key.mapping != kKeyPairMapping || output.size() < longestResult) return INVALID_PARAMETER;
  SCrALResult result = useTypeAndMapping(__func__, key.mapping);
  if (result != SUCCESS) return result;

  produced = 0;
  result = check(__func__, "C_WrapKey",
                 locked(C_WrapKey, handle_, kNoKey, key.handle, output.data(), &produced));
  return result == SUCCESS && produced > longestResult ? UNKNOWN : result;
}

SCrALResult SCrALSessionInstance::symmetricEncrypt(const SCrALKeyInstance& key,
                                                   std::span<const uint8_t> input,
                                                   std::span<uint8_t> output, uint32_t& produced) {
  const uint32_t longestResult = paddedSize(uint32_t(input.size()));
  return run({__func__, "C_EncryptInit", C_EncryptInit, "C_Encrypt", C_Encrypt, longestResult}, key,
             input, output, produced);
}

SCrALResult SCrALSessionInstance::symmetricDecrypt(const SCrALKeyInstance& key,
                                                   std::span<const uint8_t> input,
                                                   std::span<uint8_t> output, uint32_t& produced) {
  const auto longestResult = uint32_t(input.size());
  return run({__func__, "C_DecryptInit", C_DecryptInit, "C_Decrypt", C_Decrypt, longestResult}, key,
             input, output, produced);
}

SCrALResult SCrALSessionInstance::run(const Cipher& cipher, const SCrALKeyInstance& key,
                                      std::span<const uint8_t> input, std::span<uint8_t> output,
                                      uint32_t& produced) {
  if (isClosed()) return MISUSE;
  if (key.mapping.role != Role::Symmetric || output.size() < cipher.longestResult) {
    return INVALID_PARAMETER;
  }
  SCrALResult result = useTypeAndMapping(cipher.operation, key.mapping);
  if (result != SUCCESS) return result;
  result = check(cipher.operation, cipher.initName, locked(cipher.init, handle_, key.handle));
  if (result != SUCCESS) return result;

  produced = 0;
  result = check(
      cipher.operation, cipher.runName,
      locked(cipher.run, handle_, input.data(), uint32_t(input.size()), output.data(), &produced));
  return result == SUCCESS && produced > cipher.longestResult ? UNKNOWN : result;
}

}  // namespace KelvaneFramework::CrALSDK::Inner
