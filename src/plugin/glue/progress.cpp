#include "plugin/glue/progress.h"

#include <cstdio>

#include "platform/clock.h"
#include "plugin/glue/callbacks.h"
#include "plugin/glue/cancel.h"

namespace plugin {
namespace {

constexpr auto kRepeatInterval = std::chrono::seconds(10);
constexpr int kRangeStep = 10;

// Guarded by the Lua lock.
struct LastReport {
  int value = -1;
  platform::WallTime time;
};

bool isNews(LastReport& last, int value) {
  const LuaLock lock;
  const platform::WallTime now = platform::wallTime();
  if (value == last.value && now >= last.time && now - last.time < kRepeatInterval) return false;
  last = {value, now};
  return true;
}

bool report(LastReport& last, lua_State* L, const char* text, int value) {
  if (Canceled()) return false;
  if (isNews(last, value)) {
    CallBackText message;
    std::snprintf(message.data(), message.size(), "%s:%%%d", text, value);
    RunLuaCallBack(L, message.data());
  }
  return true;
}

}  // namespace

bool ReportProgress(lua_State* L, const char* text, int value) {
  static LastReport last;
  return report(last, L, text, value);
}

bool ReportProgressText(lua_State* L, const char* text, int value) {
  static LastReport last;
  return report(last, L, text, value);
}

bool MapProgressRange(ProgressRange& range, int percent) {
  if (percent - range.lastReported >= kRangeStep) {
    range.lastReported = range.lastSeen = percent;
    const int overall = int(range.low + (range.high - range.low) * (percent / 100.0));
    return range.keepGoing = ReportProgress(range.L, range.text, overall);
  }
  if (percent > range.lastSeen) {
    range.lastSeen = percent;
    return range.keepGoing = !Canceled();
  }
  return true;
}

}  // namespace plugin
