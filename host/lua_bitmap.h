#pragma once

#include <lua.hpp>

namespace host {

// Puts the metatable of LBitmap into the registry. May raise a Lua error.
void registerBitmapType(lua_State* lua);

}  // namespace host
