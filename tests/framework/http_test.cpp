#include <gmock/gmock.h>

#include "framework/http/http_service.h"
#include "framework/http/proxy_resolver.h"
#include "framework/http/url.h"
#include "framework/log_capture.h"

namespace KelvaneFramework::HttpSDK {
namespace {

using platform::ProxyAnswer;
using platform::ProxySettings;

std::string describe(const SHttpUrl& url) {
  std::string text;
  for (const TKFString& part : {url.scheme, url.user, url.password, url.host}) {
    text.append(part.view()) += '|';
  }
  text += std::to_string(url.port);
  for (const TKFString& segment : url.pathSegments) text.append(" /").append(segment.view());
  for (const auto& [name, value] : url.query) {
    text.append(" ?").append(name.view()).append("=").append(value.view());
  }
  return text;
}

TEST(Url, IsTakenApart) {
  const std::pair<const char*, const char*> kCases[] = {
      {"http://me:p:w@host:8080/a/b/../c/?x=1&y=%41+", "http|me|p:w|host|8080 /a /c / ?x=1 ?y=A+"},
      {"host?a;;b=/=", "|||host|0 ?a= ?b=/="},
      {"http://[::1]:8080/", "http|||[::1]|8080"},
      {"ftp://host:65536/..//./x", "ftp|||host|0 /. /x"},
      {"http://host:65535", "http|||host|65535"},
      {"me@host/to?u=http://x", "|me||host|0 /to ?u=http://x"},
  };
  for (const auto& [text, expected] : kCases) EXPECT_EQ(describe(ParseUrl(text)), expected);
}

struct FakeSession : platform::ProxySession {
  FakeSession(std::optional<ProxySettings> settings, ProxyAnswer answer)
      : userSettings(std::move(settings)), scriptAnswer(std::move(answer)) {}

  std::optional<ProxySettings> settings() override { return userSettings; }
  ProxyAnswer lookUp(const char16_t*, const char16_t* scriptUrl) override {
    EXPECT_TRUE(scriptUrl == userSettings.value_or(ProxySettings()).scriptUrl);
    return scriptAnswer;
  }

  std::optional<ProxySettings> userSettings;
  ProxyAnswer scriptAnswer;
};

TEST(ProxyResolver, FollowsTheUsersSettings) {
  const auto manual = [](const char16_t* entries) {
    return ProxySettings{.manualProxies = entries};
  };
  const auto named = [](const char16_t* list) {
    return ProxyAnswer{.accessType = 3, .proxies = list};
  };
  const struct {
    std::optional<ProxySettings> settings;
    ProxyAnswer answer;
    const char* url;
    std::string_view expected;
  } kCases[] = {
      {manual(u"HTTP=p1:80;ftp=p2:21;httpx=p4;p3:8080"), {}, "host/", "p1:80,p3:8080,"},
      {manual(u"http=p1:80;https=;p3:8080;"), {}, "https://host/", "p3:8080,"},
      {manual(u""), {}, "http://host/", ""},
      {manual(u"\u4E2D:80"), {}, "http://host/", "failed"},
      {ProxySettings{.autoDetect = true}, named(u"a:80;b:80 c:80\nd:80;"), "http://host/",
       "a:80,b:80,c:80,d:80,"},
      {ProxySettings{.scriptUrl = u"http://script/"}, {.proxies = u"unused"}, "http://host/", ""},
      {std::nullopt, named(u"a:80"), "http://host/", "a:80,"},
      {std::nullopt, named(u"\u4E2D:80"), "http://host/", "failed"},
      {ProxySettings{.autoDetect = true, .manualProxies = u"p:1"},
       {.error = 12180},
       "http://host/",
       "failed"},
  };
  for (const auto& c : kCases) {
    Inner::SHttpProxyAutoResolverWin resolver(std::make_unique<FakeSession>(c.settings, c.answer));
    SHttpProxyList proxies = {{"stale"}};
    const test::LogCapture log;
    std::string outcome = resolver.resolveProxyFromUrl(c.url, proxies) ? "" : "failed";
    for (const SHttpProxy& proxy : proxies) outcome.append(proxy.server.view()) += ',';
    EXPECT_EQ(outcome, c.expected);
    EXPECT_THAT(log.attributed("KF_HTTP_SDK"),
                ::testing::Each(::testing::StartsWith(
                    "KelvaneFramework::HttpSDK::Inner::SHttpProxyAutoResolverWin::"
                    "resolveProxyFromUrl: ")));
    EXPECT_GT(log.attributed("KF_HTTP_SDK").size(), 1u);

    resolver.closeSession();
    EXPECT_FALSE(resolver.resolveProxyFromUrl(c.url, proxies));
  }
}

// Library and resolver that tell when they start and stop.
class HttpService : public ::testing::Test {
 protected:
  HttpService() { calls.clear(); }

  struct Resolver : SHttpProxyAutoResolver {
    Resolver() { calls += "+resolver "; }
    ~Resolver() override { calls += "-resolver "; }
    bool resolveProxyFromUrl(const TKFString&, SHttpProxyList&) override { return false; }
  };

  static inline std::string calls;
  SHttpService service_{{[] {
                           calls += "+library ";
                           return true;
                         },
                         [] { calls += "-library "; }},
                        [] { return SSharedPtr<SHttpProxyAutoResolver>(new Resolver); }};
};

TEST_F(HttpService, StopLetsGoOfTheLibraryAndThenOfTheResolver) {
  ASSERT_TRUE(service_.start());
  EXPECT_TRUE(service_.resolver());
  service_.stop();
  EXPECT_FALSE(service_.resolver());
  EXPECT_EQ(calls, "+library +resolver -library -resolver ");
}

TEST_F(HttpService, FtpKeepsTheLibraryButNotTheResolver) {
  ASSERT_TRUE(service_.start() && service_.acquireLibrary());
  service_.stop();
  EXPECT_EQ(std::exchange(calls, ""), "+library +resolver -resolver ");
  service_.releaseLibrary();
  service_.releaseLibrary();
  EXPECT_EQ(calls, "-library ");
}

}  // namespace
}  // namespace KelvaneFramework::HttpSDK
