// A plug-in that only shows a script what the host does for it.

#include <lua.hpp>

#include "host/common_logger.h"
#include "host/lua_lock.h"
#include "platform/named_event.h"
#include "platform/process.h"

namespace {

// Tells a script whether a cancel has come since the last call. reset() clears the event as it
// reads it, so a cancel is reported once; without an event the answer is false.
int cancelled(lua_State* lua) {
  const auto event = platform::NamedEvent::open("Local\\PIXMOT_CANCELED_EVENT_" +
                                                std::to_string(platform::processId()));
  lua_pushboolean(lua, event && event->reset());
  return 1;
}

}  // namespace

extern "C" [[gnu::visibility("default")]] int register_in_engine(lua_State* lua) {
  // Taken twice on one thread, the lock must allow nesting, or the host would hang here. Each call
  // needs its own release.
  lock_for_Lua();
  lock_for_Lua();
  lua_register(lua, "cancelled", cancelled);
  lock_for_Lua_release();
  lock_for_Lua_release();
  // The host's log shows this as "INFO registered [probe:7]".
  CommonLogger().log(host::LogLevel::Info, "registered", "probe", 7);
  return 0;
}
