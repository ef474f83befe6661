/*
 * Names the steps of a scan and sends progress to the script's callback. Report texts and preview
 * paths both take the step's name from nameOf, so the two agree. Reports pass through one of two
 * ProgressStream objects, which look for a cancel and hold back repeats; MapProgressRange sits in
 * front of the first and turns the progress of one step into that of the whole operation.
 */
#include "plugin/glue/progress.h"

#include <cstdio>

#include "platform/clock.h"
#include "plugin/glue/callbacks.h"
#include "plugin/glue/cancel.h"

namespace plugin {
namespace {

constexpr auto kRepeatInterval = std::chrono::seconds(10);
constexpr int kRangeStep = 10;

// Room for "4294967295_-2147483648".
using StepName = std::array<char, 24>;

StepName nameOf(const ProgressStep& step) noexcept {
  StepName name;
  if (step.page) {
    std::snprintf(name.data(), name.size(), "%u_%d", *step.page, step.percent);
  } else {
    std::snprintf(name.data(), name.size(), "%d", step.percent);
  }
  return name;
}

std::string previewIn(const std::string& folder, const char* prefix, const ProgressStep& step) {
  return folder + "/" + prefix + nameOf(step).data() + ".jpg";
}

// One stream of reports, with what it has sent last. Threads that report on it share it.
class ProgressStream {
 public:
  // The answer is true even when nothing is sent; false comes only from a cancel. The lock taken
  // in isNews is released before the callback runs.
  bool report(lua_State* L, const char* text, int value) KF_EXCLUDES(hostLuaLock) {
    if (Canceled()) return false;
    if (isNews(value)) RunLuaCallBack(L, progressText(text, {value}).data());
    return true;
  }

 private:
  // Whether the value is worth reporting now. If so, it is taken as reported.
  bool isNews(int value) KF_EXCLUDES(hostLuaLock) {
    const LuaLock lock;
    const platform::WallTime now = platform::wallTime();
    // A wall clock can be set back. Without the middle test, an unchanged value would then stay
    // silent until the clock had caught up.
    if (value == value_ && now >= time_ && now - time_ < kRepeatInterval) return false;
    value_ = value;
    time_ = now;
    return true;
  }

  int value_ KF_GUARDED_BY(hostLuaLock) = -1;
  platform::WallTime time_ KF_GUARDED_BY(hostLuaLock);
};

// The JPEG writer's, through MapProgressRange.
constinit ProgressStream jpegWriterProgress;
// The data manager's and its scan threads'.
constinit ProgressStream dataManagerProgress;

}  // namespace

CallBackText progressText(const char* operation, const ProgressStep& step) noexcept {
  CallBackText text;
  std::snprintf(text.data(), text.size(), "%s:%%%s", operation, nameOf(step).data());
  return text;
}

std::string previewPath(const std::string& folder, const ProgressStep& step) {
  return previewIn(folder, "prev_", step);
}

std::string parkedPreviewPath(const std::string& folder, const ProgressStep& step) {
  return previewIn(folder, "__prev_", step);
}

bool ReportProgress(lua_State* L, const char* text, int value) {
  return jpegWriterProgress.report(L, text, value);
}

bool ReportProgressText(lua_State* L, const char* text, int value) {
  return dataManagerProgress.report(L, text, value);
}

bool MapProgressRange(ProgressRange& range, int percent) {
  // After a report at 12 the next is due at 22. A 15 in between only looks for a cancel, and a
  // second 15 does nothing.
  if (percent - range.lastReported >= kRangeStep) {
    range.lastReported = range.lastSeen = percent;
    // With low 50 and high 80, 25 per cent gives 50 + 30 * 0.25 = 57.5, cut to 57.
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
