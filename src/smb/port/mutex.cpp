#include "smb/port/mutex.h"

#include <cassert>

#include "smb/port/debug_print.h"

namespace smb {
namespace {

Error apply(void (*operation)(lck_mtx&), lck_mtx* mutex) {
  if (!mutex) return Error::InvalidArgument;
  operation(*mutex);
  return Error::None;
}

}  // namespace

void lck_mtx_init(lck_mtx& mutex) { mutex.section.emplace(); }

void lck_mtx_destroy(lck_mtx& mutex) {
  if (!mutex.section) debugPrint("lck_mtx_destroy: bad mutex data or mutex already destroyed");
  mutex.section.reset();
}

// The section underneath is what is taken and given back, which the analysis does not know.
void lck_mtx_lock(lck_mtx& mutex) KF_NO_THREAD_SAFETY_ANALYSIS {
  if (mutex.section) mutex.section->lock();
}

void lck_mtx_unlock(lck_mtx& mutex) KF_NO_THREAD_SAFETY_ANALYSIS {
  if (mutex.section) mutex.section->unlock();
}

void lck_mtx_assert_held(const lck_mtx& mutex, const char* reach, const char* file, int line) {
  assert(mutex.section);
  mutex.section->assertHeld(reach, file, line);
}

lck_mtx* lck_mtx_create() {
  auto* mutex = new (std::nothrow) lck_mtx;
  if (mutex) lck_mtx_init(*mutex);
  return mutex;
}

void lck_mtx_free(lck_mtx* mutex) {
  if (!mutex) debugPrint("lck_mtx_free: NULL passed");
  delete mutex;
}

Error smbp_mutex_init(lck_mtx* mutex) { return apply(lck_mtx_init, mutex); }
Error smbp_mutex_destroy(lck_mtx* mutex) { return apply(lck_mtx_destroy, mutex); }
Error smbp_mutex_lock(lck_mtx* mutex) { return apply(lck_mtx_lock, mutex); }
Error smbp_mutex_unlock(lck_mtx* mutex) { return apply(lck_mtx_unlock, mutex); }

}  // namespace smb
