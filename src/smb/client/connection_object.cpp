#include "smb/client/connection_object.h"

#include "smb/port/debug_print.h"
#include "smb/port/kernel.h"

namespace smb {
namespace {

void smb_co_gone(ConnectionObject& object, const Context& context) KF_REQUIRES(globalLock()) {
  while (object.lockDepth > 0) sleepOn(&object.lockDepth);
  if (object.goneHook) {
    // The object goes whatever became of its farewell.
    static_cast<void>(orOutOfMemory([&] { return object.goneHook(object, context); }));
  }

  ConnectionObject* parent = object.parent;
  if (parent) std::erase(parent->children, &object);
  object.freeHook(object);
  // Only now, so that the client is not stopped while a free hook sleeps.
  if (!parent) return;
  smbp_wakeup(&parent->children);
  smb_co_rele(*parent, context);
}

}  // namespace

void smb_co_init(ConnectionObject& object, ConnectionObject::Level level) {
  object.level = level;
  object.useCount = 1;
  // A new object is not gone, so that it can always be locked.
  static_cast<void>(smb_conn_lock(object));
}

void adopt(ConnectionObject& parent, ConnectionObject& child) {
  parent.children.insert(parent.children.begin(), &child);
  child.parent = &parent;
  smb_conn_hold(parent);
}

Error smb_conn_lock(ConnectionObject& object) {
  if (object.gone) return Error::Busy;
  ++object.lockDepth;
  return Error::None;
}

void smb_co_unlock(ConnectionObject& object) {
  if (object.lockDepth > 0 && --object.lockDepth == 0) smbp_wakeup(&object.lockDepth);
}

void smb_conn_hold(ConnectionObject& object) { ++object.useCount; }

void smb_co_rele(ConnectionObject& object, const Context& context) {
  if (object.useCount == 0) {
    return debugPrint("!ERROR! %s: negative co_usecount for level %d", __func__, object.level);
  }
  if (--object.useCount > 0 || object.gone) return;
  object.gone = true;
  smb_co_gone(object, context);
}

void smb_co_put(ConnectionObject& object, const Context& context) {
  smb_co_unlock(object);
  smb_co_rele(object, context);
}

}  // namespace smb
