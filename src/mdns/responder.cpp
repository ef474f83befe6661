#include "mdns/responder.h"

#include <memory>
#include <new>

#include "mdns/core/deregistration.h"
#include "mdns/core/host_name.h"
#include "mdns/core/lock.h"
#include "mdns/core/proxy_service.h"
#include "mdns/core/walk.h"
#include "mdns/must_succeed.h"
#include "mdns/random.h"
#include "mdns/unicast/configuration.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/long_lived_query.h"
#include "mdns/unicast/search_domains.h"
#include "mdns/wall_clock.h"

namespace mdns {
namespace {

constexpr Ticks kExitTimeLimit = seconds(5);

void startTimers(mDNS& m) {
  // A random origin brings out faults that a wrap would otherwise show only after weeks.
  m.TimeCorrection = Ticks(mDNSRandomUpTo(UINT32_MAX));
  const Time now = mDNSPlatformRawTime() + m.TimeCorrection;

  m.LastTimeNow = m.NextEventTime = m.SuppressSending = m.LastNATReplyTime = now;
  m.AnnounceOwner = (now + kOwnerAnnouncementTime).nonZero();
  for (Time* timer :
       {&m.NextCacheSweep, &m.NextScheduledQuery, &m.NextScheduledProbe, &m.NextResponseTime,
        &m.NextNATTime, &m.NextProxyPurgeTime, &m.NextQuestionStopTime, &m.NextUnicastTime,
        &m.NextTargetUpdate, &m.retryGetAddr}) {
    *timer = now.farFuture();
  }
  m.rrcache_slotcheck.fill(now.farFuture());
}

Status startPlatform(mDNS& m) try {
  const Status status = m.Platform->mDNSPlatformInit(m);
  // It runs whatever the platform's status, and refuses nothing.
  mustSucceed(uDNS_SetupDNSConfig(m));
  return status;
} catch (const std::bad_alloc&) {
  return StatusUnknown;
}

void stopNatOperations(mDNS& m) {
  while (NATTraversalInfo* operation = m.NATList) {
    // It heads NATList.
    mustSucceed(mDNS_StopNATOperation_internal(m, *operation));

    // Otherwise the release of a record that depends on it would map the port again.
    operation->externalAddress = {};
    operation->ExternalPort = operation->RequestedPort = 0;
    operation->lifetime = 0;
    operation->result = StatusOk;
  }
}

void DeregLoop(mDNS& m, AuthRecord* first) {
  walkRecords(m, first, "mDNS_StartExit:", [&](AuthRecord& rr) {
    if (rr.kind() != RecordKindDeregistering) {
      // It is in the list being walked.
      mustSucceed(mDNS_Deregister_internal(m, rr, DeregistrationMode::Rapid));
    } else if (rr.announceCount > 1) {
      rr.announceCount = 1;
      rr.lastSendTime = m.timenow - rr.interval;
    }
  });
}

}  // namespace

Status mDNS_Init(mDNS& m, PlatformSupport& support, std::span<CacheEntity> cacheStorage,
                 bool advertiseAddresses, CoreCallback callback, void* context) {
  std::destroy_at(&m);
  std::construct_at(&m);
  m.Platform = &support;
  m.AdvertiseAddresses = advertiseAddresses;
  m.StatusCallback = callback;
  m.StatusContext = context;
  if (const Status status = support.mDNSPlatformStartClock()) return status;

  startTimers(m);
  addCacheStorage(m, cacheStorage);
  const Status status = startPlatform(m);
  if (status != StatusOk) support.mDNSPlatformClose(m);
  return status;
}

void mDNSCoreInitComplete(mDNS& m, Status status) {
  m.PlatformStatus = status;
  if (!m.StatusCallback) return;
  const ResponderLock lock(m, "mDNSCoreInitComplete");
  const CallbackBracket bracket(m, "mDNSCoreInitComplete");
  m.StatusCallback(m, StatusOk);
}

void mDNS_StartExit(mDNS& m) {
  const ResponderLock lock(m, "mDNS_StartExit");
  m.ExitDeadline = (m.timenow + kExitTimeLimit).nonZero();

  mDNSCoreBeSleepProxyServer_internal(m, 0, 0, 0, 0);
  SuspendLongLivedQueries(m);
  while (m.HostNameList) mDNS_RemoveDynDNSHostName(m, m.HostNameList->name);
  withdrawSearchDomainRecords(m);
  withdrawAllHostRecords(m);
  stopNatOperations(m);

  // The duplicates go first, or each would take over from its twin.
  DeregLoop(m, m.DuplicateList);
  DeregLoop(m, m.RecordList);

  // Goodbyes do not wait to be grouped with other responses.
  if (m.NextResponseTime - m.timenow < TicksPerSecond) {
    m.NextResponseTime = m.timenow;
    m.SuppressSending = {};
  }
  for (const AuthRecord& rr : each(m.DuplicateList)) {
    logError("mDNS_StartExit: Should not still have Duplicate Records remaining: %02X %s",
             rr.kind(), rr.resrec);
  }
  if (m.PlatformStatus != StatusOk) DiscardDeregistrations(m);
}

void DiscardDeregistrations(mDNS& m) {
  walkRecords(m, m.RecordList, "DiscardDeregistrations", [&](AuthRecord& rr) {
    if (rr.kind() == RecordKindDeregistering && !rr.isUnicast()) CompleteDeregistration(m, rr);
  });
}

void mDNS_FinalExit(mDNS& m) {
  m.Platform->mDNSPlatformClose(m);
  emptyCache(m);
  freeAuthGroups(m.AuthTable);
  for (const AuthRecord& rr : each(m.RecordList)) {
    logError("mDNS_FinalExit failed to send goodbye for: %p %02X %s", &rr, rr.kind(), rr.resrec);
  }
}

}  // namespace mdns
