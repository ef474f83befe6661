#include "mdns/core/sleep.h"

#include <string>

#include "mdns/core/answer_rules.h"
#include "mdns/core/lock.h"
#include "mdns/core/message_io.h"
#include "mdns/core/proxy_service.h"
#include "mdns/core/questions.h"
#include "mdns/core/sleep_proxy.h"
#include "mdns/core/walk.h"
#include "mdns/must_succeed.h"

namespace mdns {
namespace {

constexpr int kUnusableProxy = 1000000;
constexpr uint32_t kDefaultProxyLease = 3600;

// A proxy's name starts with four two-digit numbers, as in "10-34-35-59 Name", and the first three
// rank it. The lowest is best.
int proxyMetric(Bytes name) {
  constexpr std::string_view kPlaceholder = "-99-99-99";
  const std::string_view label = NameView(name).label();
  if (label.size() < 5 || !isDigit(label[0]) || !isDigit(label[1]) || !isDigit(label[3]) ||
      !isDigit(label[4]) || label.substr(2).starts_with(kPlaceholder)) {
    return kUnusableProxy;
  }

  int metric = 0;
  for (const size_t digit : {1, 2, 4, 5, 7, 8}) metric = metric * 10 + byteAt(name, digit) - '0';
  return metric;
}

bool checkListed(const mDNS& m, const NetworkInterfaceInfo& intf, const char* caller) {
  if (isListed(m.InterfaceList, intf)) return true;
  logError("%s: NetworkInterfaceInfo %p not found in active list", caller, &intf);
  return false;
}

uint32_t grantedLease(mDNS& m, const ReceivedMessage& reply) {
  uint32_t lease = kDefaultProxyLease;
  for (const Option& option : readOptions(m, reply, kOptionHeaderSize + kLeaseOptionLength)) {
    if (option.code != OptionCode::Lease) continue;
    lease = option.lease;
    logProxy("Sleep Proxy granted lease time %4d seconds", lease);
  }
  return lease;
}

void noteAcceptedRecords(mDNS& m, const ReceivedMessage& reply, InterfaceId id) {
  const uint32_t lease = grantedLease(m, reply);
  walkRecords(m, m.RecordList, "mDNSCoreReceiveUpdateR", [&](AuthRecord& rr) {
    if (rr.updateId != reply.header.id || !covers(rr.resrec.InterfaceID, id) || rr.isUnicast()) {
      return;
    }
    rr.updateId = 0;
    rr.leaseExpiry = (m.timenow + seconds(lease)).nonZero();
    logProxy("Sleep Proxy %s record %5d %s", rr.isProxied() ? "transferred" : "registered", lease,
             rr.resrec);
    if (rr.isProxied()) dropQuietly(m, rr);
  });
}

// Empty when there is none.
std::string reasonToStayAwake(const mDNS& m) {
  if (m.ProxyRecordCount > 0) {
    logInfo("Sleep disabled because we are proxying %d records", m.ProxyRecordCount);
    return formatText("sleep proxy for %d records", {m.ProxyRecordCount});
  }
  if (!HaveAdvertisedServices(m)) return {};
  for (const NetworkInterfaceInfo* intf = FirstActiveInterface(m.InterfaceList); intf;
       intf = FirstActiveInterface(intf->next)) {
    if (!intf->MulticastCapable || intf->isLoopback) continue;
    if (intf->NetWakeCapable && FindBestSleepProxy(m, intf->WakeBrowse)) continue;
    const std::string reason =
        intf->InterfaceName +
        (intf->NetWakeCapable ? " has no sleep proxy" : " does not support NetWake");
    logInfo("Sleep disabled because %s", reason);
    return reason;
  }
  return {};
}

}  // namespace

void mDNS_ActivateNetWake_internal(mDNS& m, NetworkInterfaceInfo& intf) {
  if (!checkListed(m, intf, "mDNS_ActivateNetWake_internal") || !intf.InterfaceActive) return;
  // Without the browse the interface finds no sleep proxy, which is all that is lost.
  static_cast<void>(mDNS_StartServiceBrowse_internal(m, intf.WakeBrowse, kSleepProxyType,
                                                     kLocalDomain, intf.InterfaceID, false,
                                                     m.ProxyBrowseCallback, &intf));
}

void mDNS_DeactivateNetWake_internal(mDNS& m, NetworkInterfaceInfo& intf) {
  if (!checkListed(m, intf, "mDNS_DeactivateNetWake_internal") ||
      intf.WakeBrowse.ThisQInterval == kNotActive) {
    return;
  }
  logProxy("DeactivateNetWake for %s (%#a)", intf.InterfaceName, intf.Address);
  // The browse and each resolve that is not kNotActive are in their lists.
  mustSucceed(mDNS_StopQuery_internal(m, intf.WakeBrowse));
  for (Question& resolve : intf.proxyResolves) {
    if (resolve.ThisQInterval != kNotActive) mustSucceed(mDNS_StopQuery_internal(m, resolve));
  }
  if (m.ProxyBrowseCallback) {
    const CallbackBracket bracket(m, "mDNS_DeactivateNetWake_internal");
    m.ProxyBrowseCallback(m, intf.WakeBrowse, nullptr, AnswerEvent::Remove);
  }
  ResetNetWakeState(m, intf);
}

void ResetNetWakeState(const mDNS& m, NetworkInterfaceInfo& intf) {
  intf.WakeBrowse.ThisQInterval = kNotActive;
  for (Question& resolve : intf.proxyResolves) resolve.ThisQInterval = kNotActive;
  intf.proxyAddresses = {};
  intf.nextProxy = -1;
  intf.nextProxyAttempt = m.timenow;
}

const CacheRecord* FindBestSleepProxy(const mDNS& m, const Question& browse,
                                      const CacheRecord* excluded,
                                      const CacheRecord* alsoExcluded) {
  const CacheRecord* best = nullptr;
  int bestMetric = kUnusableProxy;
  for (const CacheRecord& cr : cachedFor(m, browse)) {
    const ResourceRecord& rr = cr.resrec;
    if (rr.rrtype != DnsType::PTR || &cr == excluded || &cr == alsoExcluded ||
        !SameNameRecordAnswersQuestion(rr, browse) ||
        sameContent(rr, m.ProxyServiceRecords.ServicePTRRecord.resrec)) {
      continue;
    }
    if (const int metric = proxyMetric(rr.data()); metric < bestMetric) {
      best = &cr;
      bestMetric = metric;
    }
  }
  return best;
}

void mDNSCoreReceiveUpdateR(mDNS& m, const ReceivedMessage& reply, InterfaceId id) {
  if (isSet(id) && reply.header.id != 0 && reply.header.responseCode() == ResponseCode::NoError) {
    noteAcceptedRecords(m, reply, id);
  }

  // The reply may be the last thing that a sleep is waiting for.
  if (m.SleepDeadline.isSet()) m.NextProxyRetryTime = m.timenow;
}

bool HaveAdvertisedServices(const mDNS& m) {
  // A service there only says that the host exists.
  constexpr uint16_t kDiscardPort = 9;
  return findIn(m.RecordList, [](const AuthRecord& rr) {
    return rr.resrec.rrtype == DnsType::SRV && !rr.isUnicast() &&
           servicePortOf(rr.resrec) != kDiscardPort;
  });
}

void RecomputeSleepPermission(mDNS& m) {
  const std::string reason = m.SleepNeedsWakeOnLAN ? reasonToStayAwake(m) : "";
  m.Platform->mDNSPlatformAllowSleep(reason.empty(), reason);
}

}  // namespace mdns
