// The kernel mutex that the client is written against. Its owner may take it again. None of this
// needs the client to be up.
#pragma once

#include <optional>

#include "primitives/mutex.h"
#include "smb/port/error.h"

namespace smb {

// Before its init and after its destroy, locking it does nothing.
struct KF_CAPABILITY("mutex") lck_mtx {
  std::optional<primitives::RecursiveMutex> section;
};

void lck_mtx_init(lck_mtx& mutex);
void lck_mtx_destroy(lck_mtx& mutex);
void lck_mtx_lock(lck_mtx& mutex) KF_ACQUIRE(mutex);
void lck_mtx_unlock(lck_mtx& mutex) KF_RELEASE(mutex);

// Tells the analysis that this thread holds the mutex, where it cannot see that, and checks it in
// a build with assertions, as primitives::RecursiveMutex::assertHeld does.
void lck_mtx_assert_held(const lck_mtx& mutex, const char* reach, const char* file, int line)
    KF_ASSERT_CAPABILITY(mutex);

// A mutex on the heap, ready for use; null when there is no memory for it.
lck_mtx* lck_mtx_create();
void lck_mtx_free(lck_mtx* mutex);

// The same, for a holder that may be null: InvalidArgument then. A sleep may give such a mutex up
// and take it back, as its arguments say, which is why these are not marked for the analysis.
Error smbp_mutex_init(lck_mtx* mutex);
Error smbp_mutex_destroy(lck_mtx* mutex);
Error smbp_mutex_lock(lck_mtx* mutex);
Error smbp_mutex_unlock(lck_mtx* mutex);

class [[nodiscard]] KF_SCOPED_CAPABILITY Locked {
 public:
  explicit Locked(lck_mtx& mutex) KF_ACQUIRE(mutex) : mutex_(mutex) { lck_mtx_lock(mutex_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() KF_RELEASE() { lck_mtx_unlock(mutex_); }

 private:
  lck_mtx& mutex_;
};

// Gives up for a scope a mutex that the thread holds once.
class [[nodiscard]] KF_SCOPED_CAPABILITY Unlocked {
 public:
  explicit Unlocked(lck_mtx& mutex) KF_RELEASE(mutex) : mutex_(mutex) { lck_mtx_unlock(mutex_); }
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;
  ~Unlocked() KF_RELEASE() { lck_mtx_lock(mutex_); }

 private:
  lck_mtx& mutex_;
};

// A mutex that is ready as soon as it exists.
struct ReadyMutex : lck_mtx {
  ReadyMutex() { lck_mtx_init(*this); }
};

}  // namespace smb
