// From a host's name, or its address as text, to socket addresses.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "framework/base/kf_string.h"
#include "framework/net/address.h"
#include "framework/net/net_status.h"

namespace KelvaneFramework::NetSDK {

enum class SSocketKind { Any, Stream, Datagram };

struct SResolvedEntry {
  SSocketAddress address;
  SSocketKind kind = SSocketKind::Any;
};

class SResolver {
 public:
  explicit SResolver(SSocketKind kind, std::optional<Family> family = {})
      : family_(family), kind_(kind) {}

  // Each address once, in ascending order and with port 0. A literal address needs no lookup.
  SNetStatus resolve(const TKFString& host, std::vector<SResolvedEntry>& entries) const;
  SNetStatus resolveFirst(const TKFString& host, SResolvedEntry& entry) const;

  // What resolve makes of the system's answers.
  std::vector<SResolvedEntry> collect(std::span<const platform::NameAnswer> answers) const;

 private:
  std::optional<Family> family_;
  SSocketKind kind_;
};

// The system's lookup, in which an empty host or service counts as none.
SNetStatus ResolveInternal(platform::NameQuery query, std::vector<platform::NameAnswer>& answers);

}  // namespace KelvaneFramework::NetSDK
