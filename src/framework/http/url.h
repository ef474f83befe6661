#pragma once

#include <cstdint>
#include <vector>

#include "framework/base/kf_string.h"

namespace KelvaneFramework::HttpSDK {

struct TKFStringPair {
  TKFString name;
  TKFString value;
};

struct SHttpUrl {
  TKFString scheme;
  TKFString user;
  TKFString password;
  TKFString host;                       // an IPv6 address keeps its brackets
  uint32_t port = 0;                    // 0 when absent or out of range
  std::vector<TKFString> pathSegments;  // ".." is resolved; a trailing slash leaves an empty one
  std::vector<TKFStringPair> query;     // only these are unescaped
};

// Any text is some URL: what it lacks stays empty.
SHttpUrl ParseUrl(const TKFString& text);

// Decodes %XX; a plus sign stays.
TKFString UnescapeUrlText(const TKFString& text);

}  // namespace KelvaneFramework::HttpSDK
