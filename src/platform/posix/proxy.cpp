#include "platform/proxy.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <string_view>

namespace platform {
namespace {

// The "host:port" of a proxy's URL. The settings get logged, so the user and password stay behind.
std::string_view serverOf(std::string_view url) {
  if (const size_t at = url.rfind('@'); at != url.npos) url.remove_prefix(at + 1);
  if (const size_t mark = url.find("://"); mark != url.npos) url.remove_prefix(mark + 3);
  return url.substr(0, url.find('/'));
}

// The servers of the variables SCHEME_proxy. One in lower case holds over its twin in upper case.
std::map<std::string, std::string> serversByScheme() {
  constexpr std::string_view kSuffix = "_proxy";
  std::map<std::string, std::string> servers;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view variable = *entry;
    const size_t equals = variable.find('=');
    std::string name(variable.substr(0, equals));
    for (char& letter : name) letter = char(std::tolower(uint8_t(letter)));
    if (equals == variable.npos || !name.ends_with(kSuffix)) continue;

    const std::string scheme = name.substr(0, name.size() - kSuffix.size());
    if (variable.starts_with(name) || !servers.contains(scheme)) {
      servers[scheme] = serverOf(variable.substr(equals + 1));
    }
  }
  servers.erase("no");
  return servers;
}

class EnvironmentProxies : public ProxySession {
 public:
  std::optional<ProxySettings> settings() override {
    std::string entries;
    std::string forAll;
    for (const auto& [scheme, server] : serversByScheme()) {
      if (scheme == "all") {
        forAll = server;
      } else if (!server.empty()) {
        entries += scheme + '=' + server + ';';
      }
    }
    entries += forAll;

    ProxySettings settings;
    for (const uint8_t byte : entries) settings.manualProxies += byte;
    return settings;
  }

  ProxyAnswer lookUp(const char16_t*, const char16_t*) override { return {.error = ENOTSUP}; }
};

}  // namespace

std::unique_ptr<ProxySession> ProxySession::open(const char16_t*) {
  return std::make_unique<EnvironmentProxies>();
}

}  // namespace platform
