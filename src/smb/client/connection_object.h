// The client's connections are a tree of counted objects: the circuit list, under it the circuits,
// and under each circuit its shares. A child holds one use of its parent.
#pragma once

#include <vector>

#include "smb/port/error.h"
#include "smb/port/kernel.h"

namespace smb {

// Says on whose behalf an operation runs. Only its address matters: by that a circuit's I/O thread
// tells its own requests from a caller's.
struct Context {};

struct ConnectionObject {
  enum class Level { CircuitList, Circuit, Share };

  Level level = Level::CircuitList;
  // Its last use was dropped, and it is being taken down.
  bool gone KF_GUARDED_BY(globalLock()) = false;
  int useCount KF_GUARDED_BY(globalLock()) = 0;
  int lockDepth KF_GUARDED_BY(globalLock()) = 0;
  ConnectionObject* parent = nullptr;
  // The newest first; woken when one has been freed.
  std::vector<ConnectionObject*> children KF_GUARDED_BY(globalLock());

  // Both may sleep.
  Error (*goneHook)(ConnectionObject&, const Context&) = nullptr;
  void (*freeHook)(ConnectionObject&) = nullptr;
};

// Leaves the object locked, with one use.
void smb_co_init(ConnectionObject& object, ConnectionObject::Level level) KF_REQUIRES(globalLock());

void adopt(ConnectionObject& parent, ConnectionObject& child) KF_REQUIRES(globalLock());

// The lock only keeps the object from being taken down, and any thread may enter it: its holders
// sleep, and a thread that blocked on it would do so with the global lock held. Busy when the
// object is gone.
Error smb_conn_lock(ConnectionObject& object) KF_REQUIRES(globalLock());
void smb_co_unlock(ConnectionObject& object) KF_REQUIRES(globalLock());

void smb_conn_hold(ConnectionObject& object) KF_REQUIRES(globalLock());

// Dropping the last use takes the object down and frees it, which sleeps.
void smb_co_rele(ConnectionObject& object, const Context& context) KF_REQUIRES(globalLock());

// Unlocks, and drops a use.
void smb_co_put(ConnectionObject& object, const Context& context) KF_REQUIRES(globalLock());

// Holds one more use of an object, if there is one, for a scope.
class [[nodiscard]] Use {
 public:
  Use(ConnectionObject* object, const Context& context) KF_REQUIRES(globalLock())
      : object_(object), context_(context) {
    if (object_) smb_conn_hold(*object_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  ~Use() KF_REQUIRES(globalLock()) {
    assertGlobalLockHeld("container");
    if (object_) smb_co_rele(*object_, context_);
  }

 private:
  ConnectionObject* const object_;
  const Context& context_;
};

}  // namespace smb
