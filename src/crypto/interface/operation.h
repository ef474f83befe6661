// An operation of a session, and the slots that carry it out with the core's containers.
#pragma once

#include <optional>

#include "crypto/core/container.h"
#include "crypto/core/symmetric/aria.h"
#include "crypto/core/symmetric/block_key.h"
#include "crypto/interface/key_record.h"
#include "crypto/interface/mapping.h"

namespace crypto {

struct CrAL_OpInfo {
  Mode mode;
  Padding padding;
  const uint8_t* iv;
  KeySize keySize;
  Padding keyPairPadding;
};

CrAL_OpInfo CrAL_FillOpInfo(const Mapping& mapping, const uint8_t* iv);

struct CrAL_ContextHolder {
  Container container;
  std::optional<AriaKey> aria;
};

// Keeps the words and the key that it began with, whatever becomes of its session's.
struct Operation {
  Operation(const Mapping& words, const uint8_t* iv, Direction way = Direction::Encrypt,
            KeyId keyId = kNoKey)
      : mapping(words), info(CrAL_FillOpInfo(words, iv)), direction(way), key(keyId) {}

  Mapping mapping;
  CrAL_OpInfo info;
  Direction direction;
  KeyId key;
  CrAL_ContextHolder holder;
};

// In each group, the other two slots may follow only an init that has succeeded. Outputs need both
// their halves.
struct OperationSlots {
  struct Digest {
    Result (*init)(Operation&);
    Result (*update)(Operation&, ByteView data);
    Result (*finish)(Operation&, Output digest);
  } digest;

  // Update and finish are both given the whole input; finish adds to what update has written.
  struct Symmetric {
    Result (*init)(Operation&, ByteView key);
    Result (*update)(Operation&, ByteView input, Output output);
    Result (*finish)(Operation&, ByteView input, Output output);
  } symmetric;

  struct Asymmetric {
    Result (*init)(Operation&);
    Result (*run)(Operation&, const KeyRecord& key, ByteView input, Output output);
    Result (*finish)(Operation&);
  } asymmetric;

  struct Signing {
    Result (*init)(Operation&);
    Result (*run)(Operation&, const KeyRecord& key, ByteView digest, Output signature);
    Result (*finish)(Operation&);
  } signing;

  // A wrong signature is FunctionFailed.
  struct Verification {
    Result (*init)(Operation&);
    Result (*run)(Operation&, const KeyRecord& key, ByteView digest, ByteView signature);
    Result (*finish)(Operation&);
  } verification;
};

void CrAL_InstallOperations(OperationSlots& slots);

// What CrAL_InstallOperations is made of, and what those have in common.
void installDigestSlots(OperationSlots& slots);
void installSymmetricSlots(OperationSlots& slots);
void installPublicKeySlots(OperationSlots& slots);
Result holdContainer(Operation& operation, AlgorithmId id);
Result releaseContexts(Operation& operation);

}  // namespace crypto
