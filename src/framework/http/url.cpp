#include "framework/http/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

#include "framework/base/format.h"
#include "framework/base/split_string.h"

namespace KelvaneFramework::HttpSDK {
namespace {

using std::string_view;

// Takes off and returns what stands before the first of `delimiters`, which is dropped. Without
// one that is the whole text.
string_view takeUntil(string_view& text, string_view delimiters) {
  const string_view head = text.substr(0, text.find_first_of(delimiters));
  text.remove_prefix(std::min(head.size() + 1, text.size()));
  return head;
}

string_view takeScheme(string_view& text) {
  constexpr string_view kMark = "://";
  const size_t end = text.find(kMark);
  if (end == text.npos || end != text.find_first_of(":/@?&")) return {};
  const string_view scheme = text.substr(0, end);
  text.remove_prefix(end + kMark.size());
  return scheme;
}

void parseAuthority(string_view authority, SHttpUrl& url) {
  if (authority.find('@') != authority.npos) {
    string_view login = takeUntil(authority, "@");
    url.user = TKFString(takeUntil(login, ":"));
    url.password = TKFString(login);
  }
  const size_t bracket = authority.starts_with('[') ? authority.find(']') : authority.npos;
  const size_t colon = authority.find(':', bracket == authority.npos ? 0 : bracket);
  url.host = TKFString(authority.substr(0, colon));
  if (colon == authority.npos) return;
  const uint32_t port = ParseUnsigned(TKFString(authority.substr(colon + 1)).c_str(), 0, 10);
  url.port = port <= std::numeric_limits<uint16_t>::max() ? port : 0;
}

bool addPathSegment(std::vector<TKFString>& segments, const TKFString& piece) {
  if (!segments.empty() && segments.back().empty()) segments.pop_back();
  if (piece.view() != "..") {
    segments.push_back(piece);
  } else if (!segments.empty()) {
    segments.pop_back();
  }
  return false;
}

void parseQuery(string_view query, std::vector<TKFStringPair>& pairs) {
  while (!query.empty()) {
    string_view item = takeUntil(query, "&;");
    if (item.empty()) continue;
    const TKFString name(takeUntil(item, "="));
    pairs.push_back({UnescapeUrlText(name), UnescapeUrlText(TKFString(item))});
  }
}

}  // namespace

SHttpUrl ParseUrl(const TKFString& text) {
  SHttpUrl url;
  string_view rest = text.view();
  url.scheme = TKFString(takeScheme(rest));
  string_view path = takeUntil(rest, "?");
  parseAuthority(takeUntil(path, "/"), url);
  if (!path.empty()) {
    SplitString(TKFString(path), '/',
                MakeInvoker(addPathSegment, SInvokerRefWrapper(url.pathSegments)));
  }
  parseQuery(rest, url.query);
  return url;
}

TKFString UnescapeUrlText(const TKFString& text) {
  if (text.empty()) return {};
  int length = 0;
  const std::unique_ptr<char, decltype(&curl_free)> decoded(
      curl_easy_unescape(nullptr, text.c_str(), int(text.length()), &length), curl_free);
  return decoded ? TKFString(string_view(decoded.get(), length)) : TKFString();
}

}  // namespace KelvaneFramework::HttpSDK
