// The table `kf`, and the steps that every call of one of its functions goes through.

#include <exception>
#include <iostream>
#include <lua.hpp>
#include <utility>

#include "kf/register_in_engine.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"
#include "plugin/lua/functions.h"

namespace plugin {
namespace {

constinit ModuleState state;

// The message with which the function is refused, or null.
const char* obstacleTo(const Function& function) {
  if (function.needs >= Needs::Dsm && !state.dsm) return function.withoutDsm;
  if (function.needs >= Needs::Source && !state.dsm->isOpen()) return "Source not opened.";
  if (function.needs >= Needs::Transfer && !state.dsm->isTransferBusy()) return kTransferNotInited;
  return nullptr;
}

Reply run(lua_State* L, const Function& function) {
  if (const char* obstacle = obstacleTo(function)) return refuse(function.refusal).saying(obstacle);
  try {
    Call call = {L, Arguments(L), state};
    return function.run(call);
  } catch (const std::exception&) {
    ErrorOutput(error_key::kNoMemory);
    return refuse(function.refusal);
  }
}

// The number of results; none when there is an error on the stack instead.
std::optional<int> answer(lua_State* L, const Function& function) {
  Reply reply = run(L, function);
  if (!pushResults(L, reply)) {
    SendStatus(L, function.name, Status::Fail);
    return std::nullopt;
  }
  SendStatus(L, function.name, reply.status, reply.message);
  return reply.resultCount;
}

int dispatch(lua_State* L, const Function& function) {
  if (function.needs >= Needs::Handle) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    luaL_checkudata(L, 1, kHandleType);
  }
  const std::optional<int> resultCount = answer(L, function);
  return resultCount ? *resultCount : lua_error(L);
}

template <size_t... Index>
void pushFunctionTable(lua_State* L, std::index_sequence<Index...>) {
  const luaL_Reg functions[] = {
      {kFunctions[Index].name,
       [](lua_State* caller) { return dispatch(caller, kFunctions[Index]); }}...,
      {nullptr, nullptr}};
  luaL_newlib(L, functions);
}

int handleToString(lua_State* L) {
  lua_pushfstring(L, "TWAIN DSM: %p", lua_touserdata(L, 1));
  return 1;
}

// Collecting a handle closes nothing.
constexpr luaL_Reg kMetamethods[] = {
    {"__gc", [](lua_State*) { return 0; }}, {"__tostring", handleToString}, {nullptr, nullptr}};

// The table is empty, and shares its metatable with the handles.
void RegisterKfTable(lua_State* L) {
  lua_newtable(L);
  luaL_newmetatable(L, kHandleType);
  luaL_setfuncs(L, kMetamethods, 0);
  pushFunctionTable(L, std::make_index_sequence<kFunctionCount>());
  lua_setfield(L, -2, "__index");
  luaL_newlib(L, kMetamethods);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "kf");
}

}  // namespace
}  // namespace plugin

int register_in_engine(lua_State* L) {
  const int top = lua_gettop(L);
  plugin::RegisterKfTable(L);
  static_cast<void>(luaL_dostring(L, "OpenDSM = kf.OpenDSM\n"));
  lua_settop(L, top);
  std::cout << "registered - KF plug-in" << std::endl;
  return 0;
}
