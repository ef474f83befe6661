/*
 * Gives Lua scripts a page object whose methods check the userdata first and then use the bitmap
 * behind it. Collection frees the bitmap and leaves a null pointer in the page, which the other
 * methods turn into a Lua error.
 */
#include "lua_bitmap.h"

#include <cstring>
#include <utility>

#include "host/lbitmap.h"
#include "netpbm.h"
#include "pixels.h"

namespace host {
namespace {

LBitmap& checkPage(lua_State* lua) {
  return *static_cast<LBitmap*>(luaL_checkudata(lua, 1, LBitmap::kMetatable));
}

const RasterSlab& checkBitmap(lua_State* lua) {
  // Another object's finalizer can still reach a page that has been collected.
  const RasterSlab* bitmap = checkPage(lua).bitmap;
  luaL_argcheck(lua, bitmap, 1, "the page has been freed");
  return *bitmap;
}

template <auto kMember>
int pushMember(lua_State* lua) {
  // One template serves each getter, and its result, unsigned or int, becomes a Lua number.
  lua_pushnumber(lua, (checkBitmap(lua).*kMember)());
  return 1;
}

int save(lua_State* lua) {
  const RasterSlab& bitmap = checkBitmap(lua);
  const char* path = luaL_checkstring(lua, 2);
  const int error = saveAsNetpbm(bitmap, path);
  // Raised only after saveAsNetpbm has returned, so the jump out skips no destructor.
  return error == 0 ? 0 : luaL_error(lua, "cannot save %s: %s", path, std::strerror(error));
}

int collect(lua_State* lua) {
  // The pointer is cleared before the bitmap is freed, so a second run finds nothing to free.
  if (RasterSlab* bitmap = std::exchange(checkPage(lua).bitmap, nullptr)) BitmapDeleter()(bitmap);
  return 0;
}

constexpr luaL_Reg kMethods[] = {
    {"width", pushMember<&RasterSlab::Width>},
    {"height", pushMember<&RasterSlab::Height>},
    {"resolution", pushMember<&RasterSlab::Resolution>},
    {"save", save},
    {},
};

}  // namespace

void registerBitmapType(lua_State* lua) {
  luaL_newmetatable(lua, LBitmap::kMetatable);
  luaL_newlib(lua, kMethods);
  lua_setfield(lua, -2, "__index");
  lua_pushcfunction(lua, collect);
  lua_setfield(lua, -2, "__gc");
  lua_pop(lua, 1);
}

}  // namespace host
