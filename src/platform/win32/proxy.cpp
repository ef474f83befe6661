#include "platform/proxy.h"

#include <windows.h>
#include <winhttp.h>

namespace platform {
namespace {

static_assert(ProxyAnswer::kNoProxy == WINHTTP_ACCESS_TYPE_NO_PROXY);

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// A text that WinHTTP has handed over; null when it has none.
class ReturnedText {
 public:
  explicit ReturnedText(wchar_t* text) : text_(text) {}
  ReturnedText(const ReturnedText&) = delete;
  ~ReturnedText() { GlobalFree(text_); }

  std::u16string copy() const { return text_ ? reinterpret_cast<const char16_t*>(text_) : u""; }

 private:
  wchar_t* text_;
};

class WinHttpProxies : public ProxySession {
 public:
  explicit WinHttpProxies(const char16_t* userAgent)
      : session_(WinHttpOpen(wide(userAgent), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)) {}
  ~WinHttpProxies() override {
    if (isOpen()) WinHttpCloseHandle(session_);
  }

  bool isOpen() const { return session_ != nullptr; }

  std::optional<ProxySettings> settings() override {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
    const ReturnedText script(config.lpszAutoConfigUrl);
    const ReturnedText proxies(config.lpszProxy);
    const ReturnedText bypass(config.lpszProxyBypass);
    return ProxySettings{config.fAutoDetect != FALSE, script.copy(), proxies.copy()};
  }

  ProxyAnswer lookUp(const char16_t* url, const char16_t* scriptUrl) override {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.fAutoLogonIfChallenged = TRUE;
    if (*scriptUrl) {
      options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
      options.lpszAutoConfigUrl = wide(scriptUrl);
    } else {
      options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
      options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }

    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session_, wide(url), &options, &info)) {
      const DWORD error = GetLastError();
      return {.error = error != ERROR_SUCCESS ? error : ERROR_WINHTTP_INTERNAL_ERROR};
    }
    const ReturnedText proxies(info.lpszProxy);
    const ReturnedText bypass(info.lpszProxyBypass);
    return {.accessType = info.dwAccessType, .proxies = proxies.copy()};
  }

 private:
  HINTERNET session_;
};

}  // namespace

std::unique_ptr<ProxySession> ProxySession::open(const char16_t* userAgent) {
  auto session = std::make_unique<WinHttpProxies>(userAgent);
  if (!session->isOpen()) return nullptr;
  return session;
}

}  // namespace platform
