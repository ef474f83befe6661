// Progress reports to the script's CallBack. Each looks for the host's cancel first, and answers
// false when the operation is to stop. They may be called from any thread.
#pragma once

struct lua_State;

namespace plugin {

// Sends the text, ":%" and the value. An unchanged value is repeated only every ten seconds; the
// two functions remember theirs apart.
bool ReportProgress(lua_State* L, const char* text, int value);
bool ReportProgressText(lua_State* L, const char* text, int value);

// The share, from `low` to `high`, that one step has in the progress of a whole operation.
struct ProgressRange {
  lua_State* L = nullptr;
  const char* text = "";
  int lastReported = 0;  // per cent of the step
  int lastSeen = 0;
  int low = 0;
  int high = 100;
  bool keepGoing = true;
};

// Reports when the step has moved on by ten points, and looks for a cancel whenever it has moved.
bool MapProgressRange(ProgressRange& range, int percent);

}  // namespace plugin
