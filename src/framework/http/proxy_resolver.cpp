/*
 * Finds the proxies for a URL from the user's Windows proxy settings. Automatic detection or a
 * script goes through a WinHTTP lookup, and otherwise the manual list is filtered by the URL's
 * scheme. In both cases the result is a list of plain entries, where true with an empty list means
 * a direct connection and false means that the lookup failed.
 */
#include "framework/http/proxy_resolver.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "framework/base/split_string.h"
#include "framework/base/text_conversion.h"
#include "framework/http/url.h"
#include "framework/log/logger.h"

namespace KelvaneFramework::HttpSDK::Inner {
namespace {

constexpr char16_t kUserAgent[] = u"KF proxy resolver/1.0";
constexpr char kSeparator = ';';
// Lets the helpers below log under the name of the public method that they serve.
constexpr char kResolve[] =
    "KelvaneFramework::HttpSDK::Inner::SHttpProxyAutoResolverWin::resolveProxyFromUrl";

// This and AddProxyForScheme answer false so that the split goes on.
bool AddProxyEntry(SHttpProxyList& proxies, const TKFString& entry) {
  // Neighbouring separators can leave empty pieces, which are not proxies.
  if (!entry.empty()) proxies.push_back({entry});
  return false;
}

bool AddProxyForScheme(const TKFString& scheme, SHttpProxyList& proxies, const TKFString& entry) {
  const int32_t equals = entry.findFirstOf("=", 0);
  // An entry without "=" holds for every scheme.
  if (equals == TKFString::kNotFound) return AddProxyEntry(proxies, entry);
  // For the scheme "https", "http=a:80" is skipped and "HTTPS=b:81" adds "b:81".
  if (entry.substr(0, equals).compare(0, scheme.c_str(), CaseMode::Insensitive) != 0) return false;
  return AddProxyEntry(proxies, entry.substr(equals + 1, entry.length()));
}

void ParseProxyList(TKFString text, SHttpProxyList& proxies) {
  // The parameter is unsigned because std::isspace is undefined for negative values other than
  // EOF, which a plain char could give.
  const auto isSpace = [](uint8_t character) { return std::isspace(character) != 0; };
  // Whitespace separates entries as well: "a:80 b:81" becomes "a:80;b:81" before the split.
  std::replace_if(text.data(), text.data() + text.length(), isSpace, kSeparator);
  SplitString(text, kSeparator, MakeInvoker(AddProxyEntry, SInvokerRefWrapper(proxies)));
}

}  // namespace

SHttpProxyAutoResolverWin::SHttpProxyAutoResolverWin()
    : SHttpProxyAutoResolverWin(platform::ProxySession::open(kUserAgent)) {}

SHttpProxyAutoResolverWin::SHttpProxyAutoResolverWin(
    std::unique_ptr<platform::ProxySession> session)
    : session_(std::move(session)) {
  // Construction still succeeds; each later resolve then answers false.
  if (!session_) KF_LOG(kLogHttp, Error, "WinHttpOpen() failed. Can't create WinHttp session");
}

bool SHttpProxyAutoResolverWin::resolveProxyFromUrl(const TKFString& url,
                                                    SHttpProxyList& proxies) try {
  KF_LOG(kLogHttp, Debug, "Resolving proxy server configuration using WinHttp");
  // Cleared before the first return, so that a failure can't leave the proxies of an earlier URL.
  proxies.clear();
  if (!session_) {
    KF_LOG(kLogHttp, Error, "WinHttp session is not opened");
    return false;
  }
  const auto settings = getIEProxySettings();
  if (!settings) {
    KF_LOG(kLogHttp, Warn, "Can't get IE proxy settings");
    // Unreadable settings do not end the search: a lookup without a script URL is still tried.
    return resolveAutomatically({}, url, proxies);
  }
  // Automatic settings win over manual ones. If their lookup fails, the manual list is not tried.
  if (settings->autoDetect || !settings->scriptUrl.empty()) {
    return resolveAutomatically(settings->scriptUrl, url, proxies);
  }
  return resolveManually(settings->manualProxies, url, proxies);
} catch (const std::bad_alloc&) {
  // Memory can run out with some entries already added, and a partial list must not be taken for
  // an answer.
  proxies.clear();
  return false;
}

std::optional<platform::ProxySettings> SHttpProxyAutoResolverWin::getIEProxySettings() {
  auto settings = session_->settings();
  if (!settings) {
    KF_LOG_AS(kResolve, kLogHttp, Error, "WinHttpGetIEProxyConfigForCurrentUser() failed");
  }
  return settings;
}

bool SHttpProxyAutoResolverWin::resolveAutomatically(const std::u16string& scriptUrl,
                                                     const TKFString& url,
                                                     SHttpProxyList& proxies) {
  TKFString list;
  if (!resolveProxy(scriptUrl, url, list)) {
    KF_LOG_AS(kResolve, kLogHttp, Warn, "Can't resolve proxy for the URL");
    return false;
  }
  ParseProxyList(list, proxies);
  // Still a success: the lookup worked and named no proxy.
  if (proxies.empty()) {
    KF_LOG_AS(kResolve, kLogHttp, Info, "Proxy server is not required for the URL");
  } else {
    KF_LOG_AS(kResolve, kLogHttp, Info,
              "Proxy servers are resolved from auto configuration script");
  }
  return true;
}

bool SHttpProxyAutoResolverWin::resolveProxy(const std::u16string& scriptUrl, const TKFString& url,
                                             TKFString& result) {
  TKFWideString wideUrl;
  AnsiToWide(wideUrl, url.c_str());
  const platform::ProxyAnswer answer = session_->lookUp(wideUrl.c_str(), scriptUrl.c_str());
  if (answer.error != 0) {
    KF_LOG_AS(kResolve, kLogHttp, Error, "Can't resolve proxy from URL: %d", answer.error);
    return false;
  }
  KF_LOG_AS(kResolve, kLogHttp, Debug, "Proxy access type: %d, proxy: \"%ls\"", answer.accessType,
            answer.proxies.c_str());
  // `result` is left alone here, so the caller must pass an empty string; it reads that as a
  // direct connection.
  if (answer.accessType == platform::ProxyAnswer::kNoProxy || answer.proxies.empty()) return true;
  if (!WideToAnsi(result, answer.proxies.c_str())) return false;
  KF_LOG_AS(kResolve, kLogHttp, Info, "Obtained proxy list: \"%ts\"", result.c_str());
  return true;
}

bool SHttpProxyAutoResolverWin::resolveManually(const std::u16string& entries, const TKFString& url,
                                                SHttpProxyList& proxies) {
  // No manual proxy is a valid setting, hence true with an empty list.
  if (entries.empty()) {
    KF_LOG_AS(kResolve, kLogHttp, Info, "Proxy server configurtation is not set");
    return true;
  }
  TKFString text;
  if (!WideToAnsi(text, entries.c_str())) {
    KF_LOG_AS(kResolve, kLogHttp, Warn, "Can't resolve proxy for the URL");
    return false;
  }
  KF_LOG_AS(kResolve, kLogHttp, Info, "Proxy server is set manually in IE: \"%ts\"", text.c_str());
  TKFString scheme = ParseUrl(url).scheme;
  // A URL without a scheme is treated as HTTP, so it gets the "http=" entries as well as the
  // general ones.
  if (scheme.empty()) scheme = "http";
  // Unlike the automatic list, this one is split at semicolons only, and whitespace stays in the
  // entries.
  SplitString(text, kSeparator,
              MakeInvoker(AddProxyForScheme, scheme, SInvokerRefWrapper(proxies)));
  return true;
}

}  // namespace KelvaneFramework::HttpSDK::Inner
