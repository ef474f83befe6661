/*
 * Gathers what the slot groups share: it sums up a mapping for an operation, fills a session's
 * slots, and puts a core container into an operation or takes its contexts out again.
 */
#include "crypto/interface/operation.h"

namespace crypto {

CrAL_OpInfo CrAL_FillOpInfo(const Mapping& mapping, const uint8_t* iv) {
  const Mechanism symmetric = mapping[Role::Symmetric];
  // The IV is kept as a pointer, so its bytes must last as long as a slot may read them.
  return {symmetric.mode, symmetric.padding, iv, symmetric.keySize, mapping[Role::KeyPair].padding};
}

void CrAL_InstallOperations(OperationSlots& slots) {
  installDigestSlots(slots);
  installSymmetricSlots(slots);
  installPublicKeySlots(slots);
}

Result holdContainer(Operation& operation, AlgorithmId id) {
  operation.holder.container = create_VaultworkContainer(id);
  return operation.holder.container ? Result::Ok : Result::FunctionFailed;
}

Result releaseContexts(Operation& operation) {
  operation.holder.container.reset();
  operation.holder.aria.reset();
  return Result::Ok;
}

}  // namespace crypto
