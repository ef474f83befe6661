// What the system knows about HTTP proxies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct ProxySettings {
  bool autoDetect = false;
  std::u16string scriptUrl;
  std::u16string manualProxies;  // "scheme=host:port" or "host:port", with ";" between them
};

struct [[nodiscard]] ProxyAnswer {
  static constexpr uint32_t kNoProxy = 1;

  uint32_t error = 0;  // the system's code; the rest counts only when it is 0
  uint32_t accessType = kNoProxy;
  std::u16string proxies;
};

class ProxySession {
 public:
  // Null when the system refuses.
  static std::unique_ptr<ProxySession> open(const char16_t* userAgent);

  virtual ~ProxySession() = default;

  // The current user's, read afresh.
  virtual std::optional<ProxySettings> settings() = 0;

  // Asks the script at `scriptUrl`, or with an empty one the script that DHCP or DNS leads to.
  virtual ProxyAnswer lookUp(const char16_t* url, const char16_t* scriptUrl) = 0;
};

}  // namespace platform
