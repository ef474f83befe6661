#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/raster_slab.h"
#include "plugin/rig/recorded_output.h"
#include "support/shared_responder_port.h"
#include "support/wait_core.h"

struct lua_State;

namespace test {

// A host in this process: a Lua state with the plug-in registered, and the cancel event. There is
// one at a time, and it closes the data source manager when it goes.
//
// Its CallBack records each text, and then hands it to the global function `hook` if there is one.
class PluginHost {
 public:
  explicit PluginHost(host::LogLevel logLevel = host::LogLevel::Error);
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;
  ~PluginHost();

  lua_State* lua() const { return lua_; }

  // Runs a chunk and spells out what it returns, as in "nil, -1", "{8.5, 'Flat'}" or "page, 0". A
  // Lua error gives "error: " and its message. A chunk that has not returned within kLongestWait
  // fails the test.
  std::string run(std::string_view chunk);

  // call("GetImage(out)") is run("return dsm:GetImage(out)").
  std::string call(std::string_view method) { return run("return dsm:" + std::string(method)); }

  // The pages that run() has spelt out, in order. They live until they are released.
  const std::vector<const RasterSlab*>& pages() const { return pages_; }
  void releasePages();

  // Each answers what has come since it was last asked.
  Texts takeCallBacks();
  Texts takeErrors() { return output_.takeErrors(); }
  Texts takeLog() { return output_.takeLog(); }

 private:
  std::string spell(int first, int last);
  std::string spell(int index);
  void keepPage(int index);

  SharedResponderPort responderPort_;
  RecordedOutput output_;
  lua_State* lua_;
  std::vector<const RasterSlab*> pages_;
};

}  // namespace test
