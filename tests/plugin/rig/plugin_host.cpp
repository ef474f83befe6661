/*
 * Runs Lua chunks against the plug-in in the test's own process and turns their results into text
 * that a test can compare, keeping each page that it meets on the way.
 */
#include "plugin/rig/plugin_host.h"

#include <lua.hpp>
#include <stdexcept>

#include "host/engine.h"
#include "host/lbitmap.h"
#include "kf/register_in_engine.h"

namespace test {
namespace {

constexpr char kPrelude[] = R"(
  keptPages, callBacks = {}, {}
  function CallBack(text)
    callBacks[#callBacks + 1] = text
    if hook then return hook(text) end
  end
)";

}  // namespace

PluginHost::PluginHost(host::LogLevel logLevel) : output_(logLevel), lua_(host::newLuaState()) {
  if (!lua_ || !host::createCancelEvent()) throw std::runtime_error("cannot make a host");
  register_in_engine(lua_);
  run(kPrelude);
}

PluginHost::~PluginHost() {
  // CallBack is cleared first, so that closing calls no Lua function. The manager has to be closed
  // while the Lua state still exists.
  run("CallBack = nil kf.OpenDSM():CloseDSM()");
  lua_close(lua_);
  host::closeCancelEvent();
}

std::string PluginHost::run(std::string_view chunk) {
  const Watchdog watchdog(chunk);
  const int top = lua_gettop(lua_);
  const bool ran = luaL_loadbuffer(lua_, chunk.data(), chunk.size(), "=script") == LUA_OK &&
                   lua_pcall(lua_, 0, LUA_MULTRET, 0) == LUA_OK;
  // Everything above `top` was returned by the chunk. Resetting the stack afterwards also removes
  // what spell() has left there.
  const std::string text = ran ? spell(top + 1, lua_gettop(lua_))
                               : "error: " + std::string(luaL_tolstring(lua_, -1, nullptr));
  lua_settop(lua_, top);
  return text;
}

void PluginHost::releasePages() {
  // The pointers go first, because the collection may free the bitmaps they point to.
  pages_.clear();
  run("keptPages = {} collectgarbage()");
}

Texts PluginHost::takeCallBacks() {
  Texts texts;
  lua_getglobal(lua_, "callBacks");
  for (int key = 1; key <= int(lua_rawlen(lua_, -1)); ++key) {
    lua_rawgeti(lua_, -1, key);
    texts.push_back(lua_tostring(lua_, -1));
    lua_pop(lua_, 1);
  }
  lua_pop(lua_, 1);
  run("callBacks = {}");
  return texts;
}

std::string PluginHost::spell(int first, int last) {
  std::string text;
  for (int index = first; index <= last; ++index) {
    if (index > first) text += ", ";
    text += spell(index);
  }
  return text;
}

// Leaves what it has pushed on the stack.
std::string PluginHost::spell(int index) {
  luaL_checkstack(lua_, LUA_MINSTACK, nullptr);
  if (luaL_testudata(lua_, index, LBitmap::kMetatable)) {
    keepPage(index);
    return "page";
  }
  if (lua_istable(lua_, index)) {
    const int top = lua_gettop(lua_);
    const int length = int(lua_rawlen(lua_, index));
    luaL_checkstack(lua_, length, nullptr);
    for (int key = 1; key <= length; ++key) lua_rawgeti(lua_, index, key);
    // The elements are copied to the top of the stack and spelt like a list of results: with a
    // table of two at index 3 and `top` 3, they lie at 4 and 5. Pages inside a table are thus kept
    // too.
    return std::string("{").append(spell(top + 1, top + length)).append("}");
  }
  const std::string text = luaL_tolstring(lua_, index, nullptr);
  return lua_type(lua_, index) == LUA_TSTRING ? "'" + text + "'" : text;
}

void PluginHost::keepPage(int index) {
  pages_.push_back(static_cast<LBitmap*>(lua_touserdata(lua_, index))->bitmap);
  lua_getglobal(lua_, "keptPages");
  lua_pushvalue(lua_, index);
  // The reference in keptPages stops Lua from collecting the page while pages_ holds a bare
  // pointer to its bitmap.
  lua_rawseti(lua_, -2, int(pages_.size()));
}

}  // namespace test
