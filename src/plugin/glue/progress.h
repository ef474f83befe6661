// Progress reports to the script's CallBack. Each looks for the host's cancel first, and answers
// false when the operation is to stop. They may be called from any thread.
#pragma once

#include <optional>
#include <string>

#include "plugin/glue/callbacks.h"

struct lua_State;

namespace plugin {

// A step in the scan of a page. Hosts match on how it is named: the report "GetImage:%25" tells
// them that "prev_25.jpg" in the preview folder now shows the page so far. In a job that hands all
// its pages over at its end, the step also names the page, counted from 0: "GetAllImages:%1_25" and
// "prev_1_25.jpg".
struct ProgressStep {
  int percent = 0;
  std::optional<unsigned> page{};
};

// The report of a step, cut to fit.
CallBackText progressText(const char* operation, const ProgressStep& step) noexcept;

// The preview that the report of the step announces.
std::string previewPath(const std::string& folder, const ProgressStep& step);

// Where the preview of a step waits, with "__" in front, that no caller has been told of yet.
std::string parkedPreviewPath(const std::string& folder, const ProgressStep& step);

// Send the text, ":%" and the value. An unchanged value is repeated only every ten seconds. The
// first reports for the JPEG writer, through MapProgressRange, the second for the data manager and
// its scan threads; each remembers its own last report.
[[nodiscard]] bool ReportProgress(lua_State* L, const char* text, int value);
[[nodiscard]] bool ReportProgressText(lua_State* L, const char* text, int value);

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
[[nodiscard]] bool MapProgressRange(ProgressRange& range, int percent);

}  // namespace plugin
