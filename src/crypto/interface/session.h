// What exists from C_Initialize to C_Finalize: the sessions, and what they share.
#pragma once

#include <map>
#include <optional>

#include "crypto/core/random.h"
#include "crypto/interface/key_store.h"
#include "crypto/interface/operation.h"
#include "primitives/mutex.h"

namespace crypto {

struct CrAL_Session {
  Mapping mapping;
  OperationSlots slots;
  std::optional<Operation> operation;  // from an init to the C_Encrypt or C_Decrypt that ends it
};

// Guarded by the callers' one lock, which is not ours to name. The list of sessions has a lock of
// its own as well, so that it is never seen half changed.
struct Services {
  AesBlock iv;
  std::unique_ptr<KeyStore> store;
  RandomState randomState;
  primitives::Mutex sessionListLock;
  std::map<SessionHandle, CrAL_Session> sessions KF_GUARDED_BY(sessionListLock);
  SessionHandle nextHandle KF_GUARDED_BY(sessionListLock) = 1;
};

bool isInitialized();

// Only while isInitialized().
Services& services();

// Null for an unknown handle, as all are while the interface is stopped. The session stays where it
// is until C_CloseSession, which the callers' lock keeps from coming in between.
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
