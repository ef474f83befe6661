/*
 * Keeps the list of interface addresses, and restarts or retires questions, records and cache
 * entries as links come and go. Several entries can share one InterfaceID, and the one with
 * InterfaceActive set stands for them all and carries their address families. Registration appends
 * an entry and joins the link if it brings a new family with multicast. Deregistration passes the
 * active role to the next entry with the same ID or, when there is none, leaves the link. Both
 * then recheck the suppressed questions and the permission to sleep.
 */
#include "mdns/core/interfaces.h"

#include <algorithm>
#include <utility>

#include "mdns/core/cache_timing.h"
#include "mdns/core/host_name.h"
#include "mdns/core/lock.h"
#include "mdns/core/questions.h"
#include "mdns/core/registration.h"
#include "mdns/core/sleep.h"
#include "mdns/core/state.h"
#include "mdns/core/suppression.h"
#include "mdns/log.h"
#include "mdns/random.h"
#include "mdns/unicast/registration.h"

namespace mdns {
namespace {

constexpr Ticks kInterfaceReconfirmation = seconds(30);
constexpr Ticks kFlappingDelay = seconds(5);
constexpr Ticks kFlappingQueryInterval = 9 * kInitialQueryInterval;
constexpr uint32_t kUnicastRequestsOnNewLink = 2;

// Registration asks before it appends the entry and deregistration after it has removed it, so the
// entry itself does not count in either.
bool hasAddressOfType(const mDNS& m, InterfaceId id, AddressType type) {
  return findIn(m.InterfaceList, [&](const NetworkInterfaceInfo& other) {
    return other.InterfaceID == id && other.Address.type == type;
  });
}

// This can only turn families on. To lose one, the flags must be cleared and built again, as
// UpdateInterfaceFamilies does.
void addFamily(NetworkInterfaceInfo& intf, const NetworkInterfaceInfo& member) {
  if (member.InterfaceID != intf.InterfaceID || !member.MulticastCapable) return;
  intf.IPv4Ready |= member.Address.isV4();
  intf.IPv6Ready |= member.Address.isV6();
}

void restartQuestions(mDNS& m, InterfaceId id, bool flapping) {
  for (Question& q : each(m.QuestionList)) {
    if (q.isUnicast() || !covers(q.InterfaceID, id)) continue;
    // leaveLink keeps the last two interfaces that a question lost, and a return of either is met
    // with the slower pace.
    const bool sawItFlap = flapping && (q.FlapInterface1 == id || q.FlapInterface2 == id);
    const Ticks interval = sawItFlap ? kFlappingQueryInterval : kInitialQueryInterval;
    // The interval is only ever shortened here, so a question that already asks more often keeps
    // its pace. Dormant questions wake up.
    if (q.ThisQInterval == kDormant || q.ThisQInterval > interval) {
      q.ThisQInterval = interval;
      q.UnicastRequests = kUnicastRequestsOnNewLink;
    }
    // Dated back by one interval, the query is due now. For a flapping interface the added delay
    // makes it due in five seconds.
    q.lastQueryTime = m.timenow - q.ThisQInterval + (sawItFlap ? kFlappingDelay : 0);
    q.recentAnswerPackets = 0;
    SetNextQueryTime(m, q);
  }
}

void restartRecords(mDNS& m, InterfaceId id, uint8_t announcements) {
  for (AuthRecord& rr : each(m.RecordList)) {
    if (rr.isUnicast() || !covers(rr.resrec.InterfaceID, id)) continue;
    // Another host on the new link may hold the same name, so a verified record has to prove
    // itself again. One that depends on another record is left as it is.
    if (rr.kind() == RecordKindVerified && !rr.DependentOn) rr.resrec.RecordType = RecordKindUnique;
    rr.negativeAnswerOn = InterfaceId::Any;
    // Announcements still owed are not cut: with three left and one asked for, three remain.
    restartProbing(m, rr, std::max(rr.announceCount, announcements));
  }
}

void joinLink(mDNS& m, const NetworkInterfaceInfo& intf, bool flapping) {
  if (!m.SuppressSending.isSet()) {
    // The random wait spreads the first packets of hosts that join at the same moment, for example
    // when a switch is powered on.
    m.SuppressSending = m.timenow + mDNSRandomUpTo(kInitialQueryInterval);
  }
  if (flapping) {
    logError("mDNS_RegisterInterface: Frequent transitions for interface %s (%#a)",
             intf.InterfaceName, intf.Address);
  }
  // Zero stands for an unset time, so a sum that happens to land on zero is moved off it.
  const Time firstProbe = (m.timenow + (flapping ? kFlappingDelay : TicksPerSecond / 2)).nonZero();
  // Probes can be put off further here, but a later time already set is not brought forward.
  if (!m.SuppressProbes.isSet() || m.SuppressProbes < firstProbe) m.SuppressProbes = firstProbe;
  m.AnnounceOwner = (m.timenow + kOwnerAnnouncementTime).nonZero();

  restartQuestions(m, intf.InterfaceID, flapping);
  restartRecords(m, intf.InterfaceID, flapping ? 1 : kAnnounceCount);
}

// Runs when the last entry of the interface is already off the list.
void leaveLink(mDNS& m, const NetworkInterfaceInfo& intf, bool flapping) {
  const InterfaceId id = intf.InterfaceID;
  const bool mayComeBack = flapping && intf.MulticastCapable;
  if (mayComeBack) {
    logError("DeregisterInterface: Frequent transitions for interface %s (%#a)", intf.InterfaceName,
             intf.Address);
  }
  for (Question& q : each(m.QuestionList)) {
    // A question bound to this interface has nowhere left to ask. One that covers all interfaces
    // keeps its interval.
    if (q.InterfaceID == id) q.ThisQInterval = kDormant;
    // The newest loss goes first: with A and B stored, losing C leaves C and A.
    if (covers(q.InterfaceID, id)) q.FlapInterface2 = std::exchange(q.FlapInterface1, id);
  }
  forEachCached(m, id, [&](CacheRecord& cr) {
    // Without flapping, the cached records of the link go at once. With it they get thirty seconds
    // in which to be heard again.
    if (!mayComeBack) return mDNS_PurgeCacheResourceRecord(m, cr);
    ReconfirmCacheRecord(m, cr, kInterfaceReconfirmation);
    // The refresh count is set to its limit, as there is nobody to ask while the link is down.
    cr.unansweredQueries = kMostRefreshQueries;
  });
  for (DNSServer& server : m.ServerList) {
    if (server.InterfaceID != id) continue;
    server.InterfaceID = InterfaceId::Any;
    server.testState = ServerTest::Disabled;
  }
}

void makeRepresentative(mDNS& m, NetworkInterfaceInfo& heir) {
  logInfo("mDNS_DeregisterInterface: %s (%#a) now represents interface %p", heir.InterfaceName,
          heir.Address, heir.InterfaceID);
  if (heir.InterfaceActive) {
    logError("mDNS_DeregisterInterface: ERROR intf->InterfaceActive already set for %s (%#a)",
             heir.InterfaceName, heir.Address);
  }
  heir.InterfaceActive = true;
  UpdateInterfaceFamilies(m, heir);
  // Deregistration has just stopped the search for a sleep proxy on the old entry, so the new one
  // starts its own.
  if (heir.NetWakeCapable) mDNS_ActivateNetWake_internal(m, heir);
}

bool isWellFormed(const NetworkInterfaceInfo& intf) {
  if (!isSet(intf.InterfaceID)) {
    logError(
        "mDNS_RegisterInterface: Error! Tried to register a NetworkInterfaceInfo %#a with zero "
        "InterfaceID",
        intf.Address);
    return false;
  }
  // With a zero mask, sharesSubnet would accept every set source address of the same type.
  if (intf.NetMask.isZero()) {
    logError(
        "mDNS_RegisterInterface: Error! Tried to register a NetworkInterfaceInfo %#a with invalid "
        "mask %#a",
        intf.Address, intf.NetMask);
    return false;
  }
  return true;
}

bool sharesSubnet(const NetworkInterfaceInfo& intf, const IpAddress& address) {
  if (intf.Address.type != address.type || !address.isSet()) return false;
  for (size_t i = 0; i < address.significantBytes().size(); ++i) {
    // Only bits under the mask count. With a mask of 255, 255, 255, 0, a third byte of 1 against 2
    // gives (1 ^ 2) & 255 = 3, which is another subnet, while a difference in the fourth byte is
    // masked to 0.
    if ((intf.Address.bytes[i] ^ address.bytes[i]) & intf.NetMask.bytes[i]) return false;
  }
  return true;
}

}  // namespace

Status mDNS_RegisterInterface(mDNS& m, NetworkInterfaceInfo& intf, bool flapping) {
  if (!isWellFormed(intf)) return StatusInvalid;
  const ResponderLock lock(m, "mDNS_RegisterInterface");
  if (isListed(m.InterfaceList, intf)) {
    logError(
        "mDNS_RegisterInterface: Error! Tried to register a NetworkInterfaceInfo that's already in "
        "the list");
    return StatusAlreadyRegistered;
  }

  // This and the next line must look before intf is appended, or they would find intf itself.
  const bool isFirstOfType = !hasAddressOfType(m, intf.InterfaceID, intf.Address.type);
  intf.InterfaceActive = !LookupInterfaceByID(m, intf.InterfaceID);
  intf.IPv4Ready = intf.IPv6Ready = false;
  ResetNetWakeState(m, intf);
  appendTo(m.InterfaceList, intf);
  // intf is in the list by now, so the loop gives it its own family as well.
  for (NetworkInterfaceInfo& other : each(m.InterfaceList)) addFamily(other, intf);

  if (intf.PublishRecords) advertiseHostRecords(m, intf);
  if (intf.NetWakeCapable) mDNS_ActivateNetWake_internal(m, intf);
  // A first IPv4 address joins the link and a first IPv6 address joins it again, but a second IPv4
  // address changes nothing for questions and records.
  if (intf.MulticastCapable && isFirstOfType) joinLink(m, intf, flapping);

  RestartRecordGetZoneData(m);
  CheckSuppressUnusableQuestions(m);
  RecomputeSleepPermission(m);
  return StatusOk;
}

void mDNS_DeregisterInterface(mDNS& m, NetworkInterfaceInfo& intf, bool flapping) {
  const ResponderLock lock(m, "mDNS_DeregisterInterface");
  if (!isListed(m.InterfaceList, intf)) return;
  mDNS_DeactivateNetWake_internal(m, intf);
  removeFrom(m.InterfaceList, intf);
  intf.next = nullptr;

  const InterfaceId id = intf.InterfaceID;
  bool lostFamily = false;
  if (!intf.InterfaceActive) {
    for (NetworkInterfaceInfo& other : each(m.InterfaceList)) {
      // The entry that left was not the active one, but the active one may have had a family from
      // it.
      if (other.InterfaceActive && other.InterfaceID == id) UpdateInterfaceFamilies(m, other);
    }
  } else if (NetworkInterfaceInfo* heir = LookupInterfaceByID(m, id)) {
    makeRepresentative(m, *heir);
    // True when, for example, the last IPv4 address went and an IPv6 address remains.
    lostFamily = !hasAddressOfType(m, id, intf.Address.type);
  } else {
    leaveLink(m, intf, flapping);
  }

  // This must follow the removal from the list, or primaryAddressRecord could choose the leaving
  // record as the new head.
  if (intf.PublishRecords) withdrawHostRecords(m, intf);
  if (lostFamily && !m.ExitDeadline.isSet()) {
    // The cached records may have been heard over the lost family alone, so they have to be
    // confirmed.
    forEachCached(m, id,
                  [&](CacheRecord& cr) { ReconfirmCacheRecord(m, cr, kInterfaceReconfirmation); });
  }
  CheckSuppressUnusableQuestions(m);
  RecomputeSleepPermission(m);
}

// To go on to the next active interface, pass the next pointer of the last one found.
NetworkInterfaceInfo* FirstActiveInterface(NetworkInterfaceInfo* first) {
  return findIn(first, [](const NetworkInterfaceInfo& intf) { return intf.InterfaceActive; });
}

// Entries are appended and just the first with an ID is made active, so the first match is also
// the active one.
NetworkInterfaceInfo* LookupInterfaceByID(const mDNS& m, InterfaceId id) {
  return findIn(m.InterfaceList,
                [&](const NetworkInterfaceInfo& intf) { return intf.InterfaceID == id; });
}

// The text belongs to the interface entry and must not be kept beyond it.
const char* interfaceNameOf(const mDNS& m, InterfaceId id) {
  const NetworkInterfaceInfo* intf = LookupInterfaceByID(m, id);
  return intf ? intf->InterfaceName.c_str() : "None";
}

void UpdateInterfaceFamilies(const mDNS& m, NetworkInterfaceInfo& intf) {
  intf.IPv4Ready = intf.IPv6Ready = false;
  for (const NetworkInterfaceInfo& member : each(m.InterfaceList)) addFamily(intf, member);
}

bool SourceIsLocalSubnet(const mDNS& m, InterfaceId id, const IpAddress& source) {
  // Link-local addresses are not routed, so such a source counts as local whatever the interface.
  return source.isLinkLocal() || findIn(m.InterfaceList, [&](const NetworkInterfaceInfo& intf) {
           return intf.InterfaceID == id && intf.MulticastCapable && sharesSubnet(intf, source);
         });
}

}  // namespace mdns
