#pragma once

#include <optional>
#include <string>

#include "imaging/image_cms.h"
#include "plugin/glue/kv_callback.h"
#include "plugin/page/page_layout.h"
#include "plugin/scan_kit.h"

namespace plugin {

// What either pipeline is given. What it refers to outlives the pipeline, and is the pipeline's
// alone until that has stopped.
struct ScanJob {
  // Of the job's page of this number, counted from 0.
  bool isBackSide(unsigned number) const { return startsOnBackSide == (number % 2 == 0); }

  // None unless the sheets are bound on their long edge.
  std::optional<bool> IsDuplexLongEdgeSecondPage(unsigned number) const {
    return longEdgeDuplex ? std::optional(isBackSide(number)) : std::nullopt;
  }

  QTRXSession& session;  // open, with the first page in position
  KvCallback& callback;  // the session's
  PageLayout page;
  imaging::ImageCMS* colorTransform = nullptr;  // null: colours stay as they are
  bool longEdgeDuplex = false;
  bool startsOnBackSide = false;
  std::string previewFolder;  // UTF-8; empty: no previews
};

}  // namespace plugin
