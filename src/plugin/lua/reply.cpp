#include "plugin/lua/reply.h"

#include <cinttypes>
#include <lua.hpp>

#include "host/lbitmap.h"
#include "plugin/glue/output.h"

namespace plugin {
namespace {

void pushBitmap(lua_State* L, Bitmap& bitmap) {
  auto* userdata = static_cast<LBitmap*>(lua_newuserdata(L, sizeof(LBitmap)));
  *userdata = {bitmap.get(), userdata};
  PLUGIN_LOG(Debug, "pushBitmap : %" PRIdPTR, reinterpret_cast<intptr_t>(userdata));
  PLUGIN_LOG(Debug, "pushBitmap image : %p", static_cast<void*>(bitmap.get()));
  PLUGIN_LOG(Debug, "pushBitmap image w,h: %u %u", bitmap->Width(), bitmap->Height());
  luaL_setmetatable(L, LBitmap::kMetatable);
  // Only now will the collector free it.
  static_cast<void>(bitmap.release());
}

struct Pusher {
  void operator()(Nil) const { lua_pushnil(L); }
  void operator()(bool value) const { lua_pushboolean(L, value); }
  void operator()(int code) const { lua_pushinteger(L, code); }
  void operator()(double number) const { lua_pushnumber(L, number); }
  void operator()(const std::string& text) const { lua_pushstring(L, text.c_str()); }
  void operator()(Bitmap& bitmap) const { pushBitmap(L, bitmap); }

  // A handle carries no data, and all are alike.
  void operator()(NewHandle) const {
    lua_newuserdata(L, 1);
    luaL_setmetatable(L, kHandleType);
  }

  void operator()(Value::List& list) const {
    lua_createtable(L, int(list.size()), 0);
    int key = 0;
    for (Value& item : list) {
      std::visit(*this, item.held);
      lua_rawseti(L, -2, ++key);
    }
  }

  lua_State* L;
};

int pushProtected(lua_State* L) {
  Reply& reply = *static_cast<Reply*>(lua_touserdata(L, 1));
  for (int i = 0; i < reply.resultCount; ++i) std::visit(Pusher{L}, reply.results[i].held);
  return reply.resultCount;
}

}  // namespace

bool pushResults(lua_State* L, Reply& reply) noexcept {
  const LuaLock lock;
  lua_pushcfunction(L, pushProtected);
  lua_pushlightuserdata(L, &reply);
  return lua_pcall(L, 1, reply.resultCount, 0) == LUA_OK;
}

}  // namespace plugin
