/*
 * Reloads the unicast DNS servers, resolvers and dynamic host name from the platform, then makes
 * cached records and questions agree with them. Old entries are first marked for deletion, and
 * those still marked after the platform's read are dropped. Cached records and questions point
 * straight at server entries, so both are moved off the leaving servers before these are swept.
 * The search domains come first and the primary interface last, outside the lock that the reload
 * of the servers takes.
 */
#include "mdns/unicast/configuration.h"

#include "mdns/core/cache_timing.h"
#include "mdns/core/lock.h"
#include "mdns/core/questions.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/search_domains.h"

namespace mdns {
namespace {

void forEachUnicastRecord(const mDNS& m, auto visit) { forEachCached(m, InterfaceId::Any, visit); }

// The platform's read has to clear isToBeDeleted on an entry that stays, since whatever still
// bears the mark goes here. The survivors lose isNew, so the next reload can tell its own
// additions apart.
void sweep(auto& list) {
  list.remove_if([](const ConfigurationMarks& entry) { return entry.isToBeDeleted; });
  for (ConfigurationMarks& entry : list) entry.isNew = false;
}

// Answers the host's dynamic name.
DomainName readConfiguration(mDNS& m) {
  for (DNSServer& server : m.ServerList) {
    server.isToBeDeleted = true;
    // A server that stays in the configuration starts again without the penalty it had earned.
    server.penaltyTime = {};
  }
  for (MulticastResolver& resolver : m.ResolverList) resolver.isToBeDeleted = true;
  DomainName hostName;
  m.Platform->mDNSPlatformReadDNSConfig(m, true, false, &hostName);
  // The resolvers can go at once, but the servers stay listed until reloadServers has moved
  // questions and records off them.
  sweep(m.ResolverList);
  return hostName;
}

// Drops trust in a record whose name would now be asked of another server. A record without an
// active question is looked up for any interface, having no question to name one. If no server
// fits the name, the record is left alone.
void distrustIfOutranked(mDNS& m, CacheRecord& cr) {
  const Question* q = cr.CRActiveQuestion;
  const DNSServer* best =
      GetServerForName(m, cr.resrec.name, q ? q->InterfaceID : InterfaceId::Any);
  if (!best || best == cr.resrec.server) return;
  if (q) {
    logInfo("uDNS_SetupDNSConfig: Purging/Reconfirming Resourcerecord %s", cr.resrec);
    PurgeorReconfirmCacheRecord(m, cr);
  } else {
    logInfo("uDNS_SetupDNSConfig: Purging Resourcerecord %s", cr.resrec);
    mDNS_PurgeCacheResourceRecord(m, cr);
  }
}

void chooseServerAgain(mDNS& m, Question& q) {
  SelectValidServers(m, q);
  q.serverRounds = 0;
  DNSServer* server = GetServerForQuestion(m, q);
  // With the same server there is nothing to restart, and the unanswered count goes on. The
  // duplicates still have to learn of the new choice of valid servers.
  if (server == q.server) return shareServerWithDuplicates(q);
  DNSServerChangeForQuestion(m, q, server);
  q.unansweredQueries = 0;
  // A suppressed question gets its server but sends nothing.
  if (!q.isSuppressed()) StartUnicastQuerying(m, q, true);
}

// Runs after the questions have chosen again, so a record can follow its question: if the question
// has moved from server A to B, the record now names B. Without a question it names none.
void orphan(mDNS& m, CacheRecord& cr, const DNSServer& leaving) {
  Question* q = cr.CRActiveQuestion;
  if (q) {
    logError(
        "uDNS_SetupDNSConfig: Cache Record %s match: Active question %##s (%s) %s, Server to be "
        "deleted %#a",
        cr.resrec, q->qname, q->qtype,
        q->server ? formatText("DNSServer Address %#a", {q->server->address})
                  : "with DNSServer Address NULL",
        leaving.address);
  } else {
    logInfo(
        "uDNS_SetupDNSConfig: Cache Record %##s has no Active question, Record's DNSServer Address "
        "%#a, Server to be deleted %#a",
        cr.resrec.name, leaving.address, leaving.address);
  }
  // The question found no other server, and its pointer would dangle once the list is swept.
  if (q && q->server == &leaving) {
    q->server = nullptr;
    q->validServers = 0;
  }
  cr.resrec.server = q ? q->server : nullptr;
  PurgeorReconfirmCacheRecord(m, cr);
}

void startOverWithUnicast(mDNS& m) {
  int purged = 0;
  forEachUnicastRecord(m, [&](CacheRecord& cr) {
    mDNS_PurgeCacheResourceRecord(m, cr);
    ++purged;
  });
  logInfo("uDNS_SetupDNSConfig: %s available; purged %d unicast DNS records from cache",
          m.ServerList.empty() ? "No DNS servers" : "DNS server became", purged);
  RestartRecordGetZoneData(m);
}

// The old name is removed before the new one is added. The root name stands for no name, so a
// change to it ends after the removal.
void changeDynamicName(mDNS& m, const DomainName& name) {
  if (!NameView(m.DynamicFQDN).isRoot()) mDNS_RemoveDynDNSHostName(m, m.DynamicFQDN);
  m.DynamicFQDN = name;
  if (NameView(name).isRoot()) return;
  m.Platform->mDNSPlatformHostNameStatus(name, StatusWaiting);
  mDNS_AddDynDNSHostName(m, name, HostNameStatusCallback, nullptr);
}

void reloadServers(mDNS& m) {
  const ResponderLock lock(m, "uDNS_SetupDNSConfig");
  const bool hadNone = m.ServerList.empty();
  const DomainName hostName = readConfiguration(m);

  forEachUnicastRecord(m, [&](CacheRecord& cr) { distrustIfOutranked(m, cr); });
  for (Question& q : each(m.QuestionList)) {
    if (q.isUnicast() && !q.duplicateOf) chooseServerAgain(m, q);
  }
  forEachUnicastRecord(m, [&](CacheRecord& cr) {
    if (cr.resrec.server && cr.resrec.server->isToBeDeleted) orphan(m, cr, *cr.resrec.server);
  });
  // This frees the servers, so it must follow the passes that take questions and records off them.
  sweep(m.ServerList);

  // True when the list has become empty or has stopped being so. Going from two servers to one
  // does not purge the whole cache.
  if (hadNone != m.ServerList.empty()) startOverWithUnicast(m);
  if (!DomainNamesEqual(hostName, m.DynamicFQDN)) changeDynamicName(m, hostName);
}

void reloadPrimaryInterface(mDNS& m) {
  IpAddress v4, v6, router;
  // A link-local IPv4 address counts as having no primary interface. A zero one does not, so a
  // host with IPv6 alone still gets its address stored.
  if (m.Platform->mDNSPlatformPrimaryInterface(v4, v6, router) == StatusOk && !v4.isLinkLocal()) {
    const auto unlessZero = [](const IpAddress& address) {
      return address.isZero() ? nullptr : &address;
    };
    return mDNS_SetPrimaryInterfaceInfo(m, unlessZero(v4), unlessZero(v6), unlessZero(router));
  }
  mDNS_SetPrimaryInterfaceInfo(m, nullptr, nullptr, nullptr);
  if (!NameView(m.DynamicFQDN).isRoot()) {
    m.Platform->mDNSPlatformHostNameStatus(m.DynamicFQDN, StatusTransient);
  }
}

}  // namespace

Status uDNS_SetupDNSConfig(mDNS& m) {
  // It logs its own failures.
  static_cast<void>(uDNS_SetupSearchDomains(m, m.StartDomainQueries));
  // This lock has to be released again before the next step, because mDNS_SetPrimaryInterfaceInfo
  // checks that the lock is free and takes it itself.
  reloadServers(m);
  reloadPrimaryInterface(m);
  return StatusOk;
}

void HostNameStatusCallback(mDNS& m, AuthRecord& rr, Status status) {
  m.Platform->mDNSPlatformHostNameStatus(rr.resrec.name, status);
}

}  // namespace mdns
