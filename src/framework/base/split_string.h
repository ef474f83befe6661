#pragma once

#include <string_view>

#include "framework/base/invoker.h"
#include "framework/base/kf_string.h"

namespace KelvaneFramework {

// Hands each piece between delimiters to `callback`, empty ones too, until it answers true. Returns
// whether it did.
inline bool SplitString(const TKFString& text, char delimiter, SInvoker callback) {
  std::string_view rest = text.view();
  for (size_t end; (end = rest.find(delimiter)) != rest.npos; rest.remove_prefix(end + 1)) {
    if (callback(TKFString(rest.substr(0, end)))) return true;
  }
  return callback(TKFString(rest));
}

}  // namespace KelvaneFramework
