/*
 * Creates the Lua state that scripts run in and keeps one process-wide event that tells a plug-in
 * to stop. The libraries are opened inside a protected call, so a Lua error there gives a null
 * state instead of a panic. Scripts and native callers signal the event through the same function.
 */
#include "host/engine.h"

#include <algorithm>
#include <atomic>
#include <lua.hpp>
#include <new>
#include <string>

#include "lua_bitmap.h"
#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/process.h"

namespace host {
namespace {

// Owned. It is atomic for the sake of signal handlers.
constinit std::atomic<platform::NamedEvent*> cancelEvent = nullptr;

int cancel(lua_State*) {
  signalCancel();
  return 0;
}

int sleep(lua_State* lua) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  // The cap applies before the conversion to platform::Duration, so infinity becomes 100 years
  // instead of a value out of range.
  constexpr Milliseconds kLongest = std::chrono::years(100);
  const Milliseconds pause(luaL_checknumber(lua, 1));
  // NaN fails this test too and returns at once.
  if (pause.count() > 0) {
    platform::sleepFor(std::chrono::ceil<platform::Duration>(std::min(pause, kLongest)));
  }
  return 0;
}

int clock(lua_State* lua) {
  lua_pushnumber(lua, std::chrono::duration<double>(platform::now().time_since_epoch()).count());
  return 1;
}

constexpr luaL_Reg kHostFunctions[] = {{"cancel", cancel}, {"sleep", sleep}, {"clock", clock}, {}};

int openLibraries(lua_State* lua) {
  luaL_openlibs(lua);
  registerBitmapType(lua);
  luaL_newlib(lua, kHostFunctions);
  lua_setglobal(lua, "host");
  return 0;
}

}  // namespace

lua_State* newLuaState() noexcept {
  lua_State* lua = luaL_newstate();
  if (!lua) return nullptr;
  lua_pushcfunction(lua, openLibraries);
  if (lua_pcall(lua, 0, 0, 0) == LUA_OK) return lua;
  lua_close(lua);
  return nullptr;
}

bool createCancelEvent() noexcept try {
  // The old event goes first, and if creation then fails the pointer stays null.
  closeCancelEvent();
  const std::string name = "Local\\PIXMOT_CANCELED_EVENT_" + std::to_string(platform::processId());
  cancelEvent = platform::NamedEvent::create(name).release();
  return cancelEvent != nullptr;
} catch (const std::bad_alloc&) {
  return false;
}

// The pointer is cleared as it is read, so a second call deletes null, which does nothing.
void closeCancelEvent() noexcept { delete cancelEvent.exchange(nullptr); }

void signalCancel() noexcept {
  if (platform::NamedEvent* event = cancelEvent) event->set();
}

}  // namespace host
