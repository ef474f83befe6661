// Which HTTP proxies serve a URL on this computer.
#pragma once

#include <list>
#include <memory>

#include "framework/base/kf_string.h"
#include "platform/proxy.h"

namespace KelvaneFramework::HttpSDK {

struct SHttpProxy {
  TKFString server;  // as the system gives it, such as "host:port"
};

using SHttpProxyList = std::list<SHttpProxy>;

// One thread at a time uses a resolver.
class SHttpProxyAutoResolver {
 public:
  virtual ~SHttpProxyAutoResolver() = default;

  // True with an empty list when the URL needs no proxy. A failure is logged and empties the list.
  virtual bool resolveProxyFromUrl(const TKFString& url, SHttpProxyList& proxies) = 0;
};

namespace Inner {

// Follows the user's settings: a configuration script where one applies, else the manual entries.
class SHttpProxyAutoResolverWin final : public SHttpProxyAutoResolver {
 public:
  SHttpProxyAutoResolverWin();

  // Without a session every resolution fails.
  explicit SHttpProxyAutoResolverWin(std::unique_ptr<platform::ProxySession> session);

  bool resolveProxyFromUrl(const TKFString& url, SHttpProxyList& proxies) override;
  void closeSession() { session_.reset(); }

 private:
  std::optional<platform::ProxySettings> getIEProxySettings();
  bool resolveAutomatically(const std::u16string& scriptUrl, const TKFString& url,
                            SHttpProxyList& proxies);
  bool resolveProxy(const std::u16string& scriptUrl, const TKFString& url, TKFString& result);
  static bool resolveManually(const std::u16string& entries, const TKFString& url,
                              SHttpProxyList& proxies);

  std::unique_ptr<platform::ProxySession> session_;
};

}  // namespace Inner
}  // namespace KelvaneFramework::HttpSDK
