// What exists from C_Initialize to C_Finalize: the sessions, and what they share.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "crypto/core/random.h"
#include "crypto/interface/key_store.h"
#include "crypto/interface/operation.h"

namespace crypto {

struct CrAL_Session {
  Mapping mapping;
  OperationSlots slots;
  std::optional<Operation> operation;  // from an init to the C_Encrypt or C_Decrypt that ends it
};

// Guarded by the callers' one lock. Opening and closing a session take `sessionListLock` as well.
struct Services {
  AesBlock iv;
  std::unique_ptr<KeyStore> store;
  RandomState randomState;
  std::mutex sessionListLock;
  std::map<SessionHandle, CrAL_Session> sessions;
  SessionHandle nextHandle = 1;
};

bool isInitialized();

// Only while isInitialized().
Services& services();

// Null for an unknown handle, as all are while the interface is stopped.
CrAL_Session* findSession(SessionHandle handle);

// The checks with which an interface function begins, in their order; then `action(session)`.
Result withSession(SessionHandle handle, bool argumentsGiven, auto action) {
  if (!isInitialized()) return Result::NotInitialized;
  if (!argumentsGiven) return Result::InvalidParameter;
  CrAL_Session* session = findSession(handle);
  return session ? action(*session) : Result::SessionHandleInvalid;
}

Result withSession(SessionHandle handle, auto action) { return withSession(handle, true, action); }

}  // namespace crypto
