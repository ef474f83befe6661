/*
 * Runs small Lua chunks in the host's own Lua state and checks the functions and the page object
 * it offers to scripts. The fixture publishes a file path and a bitmap as globals; a chunk then
 * works on them, and its error message comes back as a string, empty on success. The cancel test
 * also looks at the named event from outside Lua.
 */
#include "host/engine.h"

#include <gmock/gmock.h>

#include <lua.hpp>

#include "bitmaps.h"
#include "host/lbitmap.h"
#include "platform/named_event.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace {

using namespace test;
using namespace std::string_literals;
using testing::HasSubstr;

class Engine : public testing::Test {
 protected:
  Engine() {
    lua_pushstring(lua_, file_.string().c_str());
    lua_setglobal(lua_, "file");
  }
  // Closing the state finalizes the pages left in it.
  ~Engine() override { lua_close(lua_); }

  void setPage(Bitmap bitmap) {
    // Lua owns the memory of this object, and release() hands the bitmap over to it. The second
    // field is the object's own address.
    auto* page = static_cast<LBitmap*>(lua_newuserdata(lua_, sizeof(LBitmap)));
    *page = {bitmap.release(), page};
    luaL_setmetatable(lua_, "LBitmap");
    lua_setglobal(lua_, "page");
  }

  // The message of the chunk's error, if any.
  std::string run(const char* chunk) {
    return luaL_dostring(lua_, chunk) ? lua_tostring(lua_, -1) : "";
  }

  std::string saved(Bitmap bitmap) {
    setPage(std::move(bitmap));
    EXPECT_EQ(run("page:save(file)"), "");
    return readFile(file_);
  }

 private:
  const TempFolder folder_;
  const std::filesystem::path file_ = folder_ / "page";
  lua_State* const lua_ = host::newLuaState();
};

TEST_F(Engine, SavesAPageInTheFileFormatOfItsDepth) {
  EXPECT_EQ(saved(bitmapOf(1, 24, bytesOf("rgbRGB"))), "P6\n1 2\n255\nrgbRGB");
  EXPECT_EQ(saved(bitmapOf(3, 8, bytesOf("abcdef"))), "P5\n3 2\n255\nabcdef");
  // In a P4 file a set bit is black, so the samples 1, 0, 0 become the bits 011, which is 0x60
  // with the rest clear. The unused bits that bitmapOf sets must not get through. The second line
  // is a zero byte, and the suffix keeps it in the string.
  EXPECT_EQ(saved(bitmapOf(3, 1, {1, 0, 0, 1, 1, 1})), "P4\n3 2\n\x60\0"s);
}

TEST_F(Engine, APageTellsItsSizeAndSurvivesMisuse) {
  setPage(bitmapOf(3, 8, bytesOf("abcdef")));
  EXPECT_EQ(run("assert(page:width() == 3 and page:height() == 2 and page:resolution() == 300)"),
            "");
  EXPECT_THAT(run("page:save(file .. '/below')"), HasSubstr("cannot save"));
  EXPECT_THAT(run("page.width(io.stdout)"), HasSubstr("LBitmap expected"));
  // A page finalized by hand must refuse further use. Lua finalizes it again when the state
  // closes, so that has to work twice.
  EXPECT_THAT(run("getmetatable(page).__gc(page) page:width()"), HasSubstr("on bad self"));
}

TEST_F(Engine, AScriptSleepsAndCancels) {
  // A negative time and a NaN must not fail or hang. Sleep takes milliseconds and the clock gives
  // seconds, so 20 is compared with 0.0199. The cancel at the end has no event to signal yet and
  // still raises no error.
  EXPECT_EQ(run("local start = host.clock() host.sleep(-1) host.sleep(0/0) host.sleep(20)"
                "assert(host.clock() - start >= 0.0199) host.cancel()"),
            "");
  const std::string name = "Local\\PIXMOT_CANCELED_EVENT_" + std::to_string(platform::processId());
  ASSERT_TRUE(host::createCancelEvent());
  // reset() tells whether the event was set: not before the cancel, but after it.
  EXPECT_FALSE(platform::NamedEvent::open(name)->reset());
  EXPECT_EQ(run("host.cancel()"), "");
  EXPECT_TRUE(platform::NamedEvent::open(name)->reset());
  host::closeCancelEvent();
  // With the host's handle closed, nobody holds the event and the name no longer leads to one.
  EXPECT_FALSE(platform::NamedEvent::open(name));
}

}  // namespace
