/*
 * Hands out a call's arguments by moving an index from the top of the Lua stack down to 0. A read
 * that finds another type leaves the index where it is: for ("x", 3), boolean takes nothing,
 * number takes 3 and text then gets "x". The values themselves stay on the stack, which keeps the
 * strings alive.
 */
#include "plugin/lua/arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <lua.hpp>

namespace plugin {
namespace {

int64_t toInteger(double number) {
  constexpr double kLimit = 0x1p53;
  // NaN is sorted out first because clamp would pass it through, and converting it to an integer
  // is undefined. Infinities end at the limits.
  return int64_t(std::isnan(number) ? -kLimit : std::clamp(number, -kLimit, kLimit));
}

}  // namespace

Arguments::Arguments(lua_State* L) : L_(L), next_(lua_gettop(L)) {}

std::optional<double> Arguments::number() {
  if (next_ == 0 || !lua_isnumber(L_, next_)) return std::nullopt;
  return lua_tonumber(L_, next_--);
}

std::optional<bool> Arguments::boolean() {
  if (next_ == 0 || !lua_isboolean(L_, next_)) return std::nullopt;
  return lua_toboolean(L_, next_--) != 0;
}

std::optional<int64_t> Arguments::integer() {
  const std::optional<double> value = number();
  return value ? std::optional(toInteger(*value)) : std::nullopt;
}

int64_t Arguments::requiredInteger() {
  if (next_ == 0) luaL_argerror(L_, 1, "number expected");
  return toInteger(luaL_checknumber(L_, next_--));
}

// If Lua spelt a number out, its collector might run, and a finalizer close the manager in
// mid-call.
const char* Arguments::text() {
  if (next_ == 0 || !lua_isstring(L_, next_)) return nullptr;
  if (lua_type(L_, next_) == LUA_TSTRING) return lua_tostring(L_, next_--);

  auto& digits = digits_.at(digitsUsed_++);
  std::snprintf(digits.data(), digits.size(), LUA_NUMBER_FMT, lua_tonumber(L_, next_--));
  return digits.data();
}

std::optional<std::array<double, 4>> Arguments::fourNumbers() {
  if (next_ == 0 || !lua_istable(L_, next_)) return std::nullopt;
  const int table = next_--;
  std::array<double, 4> numbers;
  // Nil starts the walk. Each round pops the value but leaves its key for the next lua_next, so
  // one key remains to be popped after the fourth.
  lua_pushnil(L_);
  for (double& value : numbers) {
    if (!lua_next(L_, table)) return std::nullopt;
    value = luaL_checknumber(L_, -1);
    lua_pop(L_, 1);
  }
  lua_pop(L_, 1);
  return numbers;
}

}  // namespace plugin
