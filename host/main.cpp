// kfhost SCRIPT [ARG...] runs a Lua script with the plug-in that lies beside the program.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <span>
#include <string>

#include "host/engine.h"
#include "platform/process.h"
#include "platform/shared_library.h"

namespace {

#ifdef _WIN32
constexpr const char* kPlugin = "kf.dll";
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kPlugin = "kf.so";
constexpr const char* kSeparators = "/";
#endif

struct Job {
  std::span<char*> command;  // the program, the script and its arguments
  std::string scriptFolder;
  lua_CFunction registerPlugin = nullptr;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "kfhost: %s\n", message.c_str());
  return EXIT_FAILURE;
}

// "/a/b.lua" gives "/a", "/b.lua" gives "/" because the root keeps its separator, and "b.lua"
// gives ".".
std::string folderOf(const std::string& path) {
  const size_t separator = path.find_last_of(kSeparators);
  if (separator == path.npos) return ".";
  return path.substr(0, separator == 0 ? 1 : separator);
}

void onInterrupt(int number) {
  std::signal(number, onInterrupt);  // Windows forgets a handler once it has run
  host::signalCancel();
}

// Never unloaded: a script may end while the plug-in's threads still run.
lua_CFunction loadPlugin(const std::string& path) {
  static auto* const plugin = new platform::SharedLibrary;
  lua_CFunction registerPlugin = nullptr;
  if (plugin->load(path.c_str())) plugin->find("register_in_engine", registerPlugin);
  return registerPlugin;
}

void setGlobals(lua_State* lua, const Job& job) {
  lua_newtable(lua);
  // For "kfhost a.lua x", arg[-1] is "kfhost", arg[0] is "a.lua" and arg[1] is "x".
  int index = -1;  // the script is arg[0]
  for (const char* word : job.command) {
    lua_pushstring(lua, word);
    lua_rawseti(lua, -2, index++);
  }
  lua_setglobal(lua, "arg");
  lua_pushstring(lua, job.scriptFolder.c_str());
  lua_setglobal(lua, "pathOfPixmotApp");
}

// Runs under the lua_pcall in run, so an error from the plug-in's registration, the load or the
// script ends up there. The plug-in registers before the script is loaded and run.
int runJob(lua_State* lua) {
  const Job& job = *static_cast<const Job*>(lua_touserdata(lua, 1));
  setGlobals(lua, job);
  lua_pushcfunction(lua, job.registerPlugin);
  lua_call(lua, 0, 0);

  // A failed load leaves its message on the stack, and lua_error raises that same value.
  if (luaL_loadfile(lua, job.command[1]) != LUA_OK) return lua_error(lua);
  // main has made sure that there are at least two words, so this is at worst empty.
  const auto arguments = job.command.subspan(2);
  const int count = static_cast<int>(arguments.size());
  // Lua promises a C function only a few free slots, and the command line may need more.
  luaL_checkstack(lua, count, "too many arguments");
  for (const char* argument : arguments) lua_pushstring(lua, argument);
  lua_call(lua, count, 0);
  return 0;
}

// The message handler of run. It turns any error value, such as a table or nil, into a string that
// can be printed.
int errorAsText(lua_State* lua) {
  luaL_tolstring(lua, 1, nullptr);
  return 1;
}

int run(Job job) {
  lua_State* lua = host::newLuaState();
  if (!lua) return fail("not enough memory");
  lua_pushcfunction(lua, errorAsText);
  lua_pushcfunction(lua, runJob);
  lua_pushlightuserdata(lua, &job);
  int status = EXIT_SUCCESS;
  // The last 1 is the stack index of errorAsText, which was pushed first and so lies below the
  // function and its argument.
  if (lua_pcall(lua, 1, 0, 1) != LUA_OK) {
    const char* message = lua_tostring(lua, -1);
    status = fail(message ? message : "an error without a text");
  }
  // Closed only after the message is printed, because the text belongs to the state.
  lua_close(lua);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: kfhost SCRIPT [ARG...]");
  // The event must exist before the handler is installed, or an early interrupt would be lost.
  if (!host::createCancelEvent()) return fail("cannot create the cancel event");
  std::signal(SIGINT, onInterrupt);
  // A script may also leave through os.exit.
  std::atexit([] {
    // Interrupts are ignored first, so that the handler cannot signal the event while it is being
    // deleted.
    std::signal(SIGINT, SIG_IGN);
    host::closeCancelEvent();
  });

  const std::string plugin = platform::programFolder() + kPlugin;
  const lua_CFunction registerPlugin = loadPlugin(plugin);
  if (!registerPlugin) return fail("cannot load the plug-in " + plugin);
  return run({std::span(argv, argc), folderOf(argv[1]), registerPlugin});
}
