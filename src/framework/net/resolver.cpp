#include "framework/net/resolver.h"

#include <map>

#include "framework/log/logger.h"

namespace KelvaneFramework::NetSDK {
namespace {

using platform::Transport;

SSocketKind kindOf(std::optional<Transport> transport) {
  if (!transport) return SSocketKind::Any;
  return transport == Transport::Tcp ? SSocketKind::Stream : SSocketKind::Datagram;
}

std::optional<Transport> transportOf(SSocketKind kind) {
  if (kind == SSocketKind::Any) return std::nullopt;
  return kind == SSocketKind::Stream ? Transport::Tcp : Transport::Udp;
}

}  // namespace

SNetStatus SResolver::resolve(const TKFString& host, std::vector<SResolvedEntry>& entries) const {
  entries.clear();
  if (host.empty()) return SNetStatus::Misuse;
  if (const auto literal = ParseIPAddress(host, family_)) {
    entries.push_back({{*literal, 0}, kind_});
    return SNetStatus::Success;
  }

  std::vector<platform::NameAnswer> answers;
  const SNetStatus status = ResolveInternal(
      {.host = host.c_str(), .family = family_, .transport = transportOf(kind_)}, answers);
  if (status != SNetStatus::Success) return status;
  entries = collect(answers);
  return entries.empty() ? SNetStatus::AddressError : SNetStatus::Success;
}

SNetStatus SResolver::resolveFirst(const TKFString& host, SResolvedEntry& entry) const {
  std::vector<SResolvedEntry> entries;
  const SNetStatus status = resolve(host, entries);
  if (status == SNetStatus::Success) entry = entries.front();
  return status;
}

std::vector<SResolvedEntry> SResolver::collect(
    std::span<const platform::NameAnswer> answers) const {
  std::map<SSocketAddress, SSocketKind> kinds;
  for (const platform::NameAnswer& answer : answers) {
    const SSocketKind kind = answer.transport ? kindOf(answer.transport) : kind_;
    if (kind_ != SSocketKind::Any && kind != kind_) continue;
    SSocketKind& kept = kinds.try_emplace(SSocketAddress(answer.endpoint), kind).first->second;
    if (kept != kind) kept = SSocketKind::Any;
  }
  std::vector<SResolvedEntry> entries;
  entries.reserve(kinds.size());
  for (const auto& [address, kind] : kinds) entries.push_back({address, kind});
  return entries;
}

SNetStatus ResolveInternal(platform::NameQuery query, std::vector<platform::NameAnswer>& answers) {
  if (query.host && *query.host == 0) query.host = nullptr;
  if (query.service && *query.service == 0) query.service = nullptr;
  if (!query.host && !query.service) {
    KF_LOG(kLogSockets, Trace,
           "[ERROR] NET ResolveInternal: either host_name or service_name must be specified");
    return SNetStatus::Misuse;
  }
  const platform::NetResult result = lookUpName(query, answers);
  if (!result.ok()) {
    KF_LOG(kLogSockets, Trace, "[ERROR] NET ResolveInternal: getaddrinfo error: %d", result.code);
  }
  return ToNetStatus(result);
}

}  // namespace KelvaneFramework::NetSDK
