#include "plugin/glue/callbacks.h"

#include <algorithm>
#include <cstring>
#include <lua.hpp>
#include <string_view>

#include "host/lua_lock.h"
#include "plugin/glue/output.h"

namespace plugin {
namespace {

// The text is passed as a value, so nothing in it can be taken for Lua.
constexpr char kChunk[] = "coroutine.resume(coroutine.create(CallBack((...))))";

// Hosts rely on a text that would fit a CallBackText even when it is written out in such a chunk.
constexpr std::string_view kBeforeText = "coroutine.resume(coroutine.create(CallBack('";
constexpr std::string_view kAfterText = "')))";

int lockDepth KF_GUARDED_BY(hostLuaLock) = 0;  // the LuaLocks that live

bool fitsInChunk(const char* text) {
  CallBackText chunk = {};
  AppendBounded(chunk, kBeforeText.data());
  bool fits = true;
  for (const char* piece : {text, kAfterText.data()}) {
    if (AppendBounded(chunk, piece) >= chunk.size()) {
      ErrorOutput("String too long");
      fits = false;
    }
  }
  return fits;
}

// Runs protected, since even pushing a string can raise an error.
int runChunk(lua_State* L) {
  const char* text = *static_cast<const char**>(lua_touserdata(L, 1));
  if (luaL_loadstring(L, kChunk) == LUA_OK) {
    lua_pushstring(L, text);
    lua_call(L, 1, 0);
  }
  return 0;
}

const char* suffixOf(Status status) {
  if (status == Status::Ok) return ":OK";
  return status == Status::Fail ? ":FAIL" : ":FALSE";
}

}  // namespace

// The analysis takes the lock to be held from the end of the constructor to the start of the
// destructor, but the host's calls in them are what take and give it up.
LuaLock::LuaLock() KF_NO_THREAD_SAFETY_ANALYSIS {
  lock_for_Lua();
  ++lockDepth;
}

LuaLock::~LuaLock() KF_NO_THREAD_SAFETY_ANALYSIS {
  --lockDepth;
  lock_for_Lua_release();
}

size_t AppendBounded(CallBackText& buffer, const char* text) noexcept {
  const size_t held = std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin();
  const size_t length = std::strlen(text);
  if (held < buffer.size()) {
    *std::copy_n(text, std::min(length, buffer.size() - 1 - held), buffer.begin() + held) = '\0';
  }
  return held + length;
}

void RunLuaCallBack(lua_State* L, const char* text) noexcept {
  if (!fitsInChunk(text)) return;

  const LuaLock lock;
  if (!lua_checkstack(L, 2)) return;
  const int top = lua_gettop(L);
  lua_pushcfunction(L, runChunk);
  lua_pushlightuserdata(L, &text);
  lua_pcall(L, 1, 0, 0);
  lua_settop(L, top);
}

LuaLockLoan::LuaLockLoan() {
  const LuaLock lock;
  depth_ = lockDepth - 1;
  for (int i = 0; i < depth_; ++i) lock_for_Lua_release();
}

LuaLockLoan::~LuaLockLoan() {
  for (int i = 0; i < depth_; ++i) lock_for_Lua();
}

void SendStatus(lua_State* L, const char* function, Status status, const char* message) noexcept {
  CallBackText text = {};
  AppendBounded(text, function);
  AppendBounded(text, suffixOf(status));
  if (message) {
    AppendBounded(text, " - ");
    AppendBounded(text, message);
  }
  RunLuaCallBack(L, text.data());
}

}  // namespace plugin
