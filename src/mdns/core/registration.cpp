#include "mdns/core/registration.h"

#include <utility>

#include "mdns/core/lock.h"
#include "mdns/core/sleep.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/random.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/registration.h"

namespace mdns {
namespace {

constexpr Ticks kProbeInterval = TicksPerSecond / 4;
constexpr Ticks kAnnounceInterval = TicksPerSecond / 2;
constexpr Ticks kLongestProbeDelay = seconds(8);
constexpr Ticks kImplausibleProbeWait = seconds(10);
constexpr Ticks kLimitedIPv6Delay = seconds(10);
constexpr uint8_t kProxiedAnnounceCount = 2;

Status checkArguments(const mDNS& m, const ResourceRecord& rr) {
  if (int32_t(rr.ttl) < 1) {
    logError("mDNS_Register_internal: TTL %X should be 1 - 0x7FFFFFFF %s", rr.ttl, rr);
    return StatusBadParameter;
  }
  if (rr.RecordType == RecordKindUnregistered) {
    logError("mDNS_Register_internal: RecordType must be non-zero %s", rr);
    return StatusBadParameter;
  }
  if (m.ExitDeadline.isSet()) {
    logError("mDNS_Register_internal: Shutting down, can't register %s", rr);
    return StatusNotRunning;
  }
  return StatusOk;
}

void divert(const mDNS& m, AuthRecord& rr) {
  const InterfaceId id = rr.resrec.InterfaceID;
  const NetworkInterfaceInfo* intf = LookupInterfaceByID(m, id);
  if (!isSet(id) || id == InterfaceId::PeerToPeer || (intf && !intf->PublishRecords)) {
    rr.resrec.InterfaceID = InterfaceId::LocalOnly;
    rr.scope = AuthRecordLocalOnly;
  }
}

Status checkNotListed(const mDNS& m, const AuthRecord& rr) {
  // Both places are searched, since a diversion may have moved the record from one to the other.
  const bool isInTable = AuthRecordIsInTable(m.AuthTable, rr);
  const bool isWaiting = isListed(m.DuplicateList, rr);
  if (!isInTable && !isWaiting && !isListed(m.RecordList, rr)) return StatusOk;
  logError(
      "mDNS_Register_internal: ERROR!! Tried to register %sAuthRecord %p %##s (%s) that's already "
      "in the %slist",
      isInTable ? "LocalOnly " : "", &rr, rr.resrec.name, rr.resrec.rrtype,
      isWaiting ? "Duplicate " : "");
  return StatusAlreadyRegistered;
}

// The record that it depends on does the probing for both.
Status acceptDependency(AuthRecord& rr) {
  if (!rr.DependentOn) return StatusOk;
  if (rr.kind() != RecordKindUnique) {
    logError(
        "mDNS_Register_internal: ERROR! %##s (%s): rr->DependentOn && RecordType != "
        "RecordKindUnique",
        rr.resrec.name, rr.resrec.rrtype);
    return StatusInvalid;
  }
  rr.resrec.RecordType = RecordKindVerified;
  if (rr.DependentOn->kind() & kUniqueKinds) return StatusOk;
  logError("mDNS_Register_internal: ERROR! %##s (%s): rr->DependentOn->RecordType bad type %X",
           rr.resrec.name, rr.resrec.rrtype, rr.DependentOn->kind());
  return StatusInvalid;
}

uint8_t probeCountFor(const AuthRecord& rr) {
  return rr.kind() == RecordKindUnique ? kProbeCount : 0;
}

void startAfresh(mDNS& m, AuthRecord& rr) {
  static_cast<RecordProgress&>(rr) = {};
  rr.next = nullptr;
  rr.ProbeCount = probeCountFor(rr);
  rr.announceCount =
      rr.isProxied() && !rr.proxiedAddress.isSet() ? kProxiedAnnounceCount : kAnnounceCount;
  rr.zone = rr.resrec.name;

  // A TXT record holds at least one string.
  if (rr.resrec.rrtype == DnsType::TXT && rr.resrec.dataLength == 0) {
    setData(rr.resrec, std::array<uint8_t, 1>{0});
  }

  if (rr.targetMode == Target_Manual) {
    InitializeLastAPTime(m, rr);
  } else {
    setTarget(rr.resrec, kRootDomain);
    SetTargetToHostName(m, rr);
    if (rr.state == regState_NoTarget) {
      logInfo("mDNS_Register_internal: record %s in NoTarget state", rr.resrec);
    }
  }
  SetRecordRData(rr.resrec);
  rr.resrec.nameHash = DomainNameHash(rr.resrec.name);
}

Status checkContent(const mDNS& m, const AuthRecord& rr) {
  const ResourceRecord& resrec = rr.resrec;
  if (!resrec.name.isValid()) {
    logError("Attempt to register record with invalid name: %s", resrec);
    return StatusInvalid;
  }
  if (!CheckRecordData(resrec.rrtype, resrec.dataLength, resrec.rdata)) {
    logError("Attempt to register record with invalid rdata: %s", resrec);
    return StatusInvalid;
  }
  if (rr.isLocalOnly() && (rr.kind() & kUniqueKinds) && AuthRecordConflicts(m.AuthTable, rr)) {
    logInfo("mDNS_Register_internal: Name conflict %s (%p), InterfaceID %p", resrec, &rr,
            resrec.InterfaceID);
    return StatusNameConflict;
  }
  return StatusOk;
}

void appendRecord(mDNS& m, AuthRecord& rr) {
  if (!m.NewLocalRecordList) m.NewLocalRecordList = &rr;
  appendTo(m.RecordList, rr);
}

void skipProbing(AuthRecord& rr) {
  if (rr.kind() == RecordKindUnique) rr.resrec.RecordType = RecordKindVerified;
}

Status addUnicastRecord(mDNS& m, AuthRecord& rr) {
  appendRecord(m, rr);
  skipProbing(rr);
  if (rr.state != regState_NoTarget) ActivateUnicastRegistration(m, rr);
  return StatusOk;
}

Status addLocalOnlyRecord(mDNS& m, AuthRecord& rr) {
  AuthGroup* group = InsertAuthRecord(m.AuthTable, rr);
  if (!group) return StatusNoMemory;
  if (!group->firstNewRecord) {
    group->firstNewRecord = &rr;
    m.LocalRecordsPending = true;
  }
  skipProbing(rr);
  AcknowledgeRecord(m, rr);
  return StatusOk;
}

Status addRecord(mDNS& m, AuthRecord& rr) {
  if (rr.isUnicast() || rr.isLocalOnly()) rr.ProbeCount = rr.announceCount = 0;
  if (rr.isUnicast()) return addUnicastRecord(m, rr);

  const AuthRecord* twin = rr.isLocalOnly() ? FindIdenticalAuthRecord(m.AuthTable, rr)
                                            : findDuplicated(m.RecordList, rr);
  if (twin) {
    appendTo(m.DuplicateList, rr);
    if (rr.kind() == RecordKindUnique && twin->kind() == RecordKindVerified) rr.ProbeCount = 0;
  } else if (rr.isLocalOnly()) {
    return addLocalOnlyRecord(m, rr);
  } else {
    appendRecord(m, rr);
  }
  if (rr.kind() != RecordKindUnique && rr.kind() != RecordKindDeregistering) {
    AcknowledgeRecord(m, rr);
  }
  RecomputeSleepPermission(m);
  return StatusOk;
}

Ticks firstInterval(const AuthRecord& rr) {
  if (rr.proxiedAddress.isSet()) return TicksPerSecond;
  if (rr.kind() & kActiveKinds) return kAnnounceInterval;
  return rr.kind() == RecordKindUnique ? kProbeInterval : 0;
}

Time randomProbeStart(const mDNS& m) {
  return (m.timenow + kProbeInterval / 2 + mDNSRandomUpTo(kProbeInterval / 2)).nonZero();
}

// Probes that can go out together with something that is already due do not wait longer.
void chooseProbeStart(mDNS& m) {
  Time& start = m.SuppressProbes;
  start = randomProbeStart(m);
  for (const Time due : {m.NextScheduledProbe, m.NextScheduledQuery}) {
    if (start >= due) start = due.nonZero();
    if (start < m.timenow) start = m.timenow.nonZero();
  }
  if (m.SuppressSending.isSet() && start < m.SuppressSending) start = m.SuppressSending;
  if (start - m.timenow > kLongestProbeDelay) {
    logError(
        "InitializeLastAPTime ERROR m->SuppressProbes %d m->NextScheduledProbe %d "
        "m->NextScheduledQuery %d m->SuppressSending %d %d",
        start - m.timenow, m.NextScheduledProbe - m.timenow, m.NextScheduledQuery - m.timenow,
        m.SuppressSending, m.SuppressSending - m.timenow);
    start = randomProbeStart(m);
  }
}

Time firstDueTime(mDNS& m, const AuthRecord& rr) {
  const bool othersAreProbing = m.SuppressProbes.isSet() && m.SuppressProbes >= m.timenow;
  if (rr.ProbeCount > 0 && !othersAreProbing) chooseProbeStart(m);

  if ((m.PlatformQuirks & kQuirkLimitedIPv6) && rr.isProxied() &&
      rr.resrec.rrtype == DnsType::AAAA) {
    return m.timenow + kLimitedIPv6Delay;
  }
  if (rr.proxiedAddress.isSet()) return m.timenow + rr.interval;
  if (rr.ProbeCount > 0) return m.SuppressProbes;

  // It is announced together with the others, just after their last probe.
  if (othersAreProbing) return m.SuppressProbes + kProbeCount * kProbeInterval + rr.interval / 2;
  return m.timenow;
}

}  // namespace

Status mDNS_Register_internal(mDNS& m, AuthRecord& rr) {
  if (const Status status = checkArguments(m, rr.resrec)) return status;
  if (const Status status = checkNotListed(m, rr)) return status;
  if (m.DivertAdvertisements && !rr.isUnicast()) divert(m, rr);
  if (const Status status = acceptDependency(rr)) return status;

  const InterfaceId id = rr.resrec.InterfaceID;
  if (isSet(id) && !rr.isLocalOnly() && !LookupInterfaceByID(m, id)) return StatusBadReference;

  startAfresh(m, rr);
  if (const Status status = checkContent(m, rr)) return status;
  return addRecord(m, rr);
}

Status mDNS_Register(mDNS& m, AuthRecord& rr) {
  const ResponderLock lock(m, "mDNS_Register");
  return mDNS_Register_internal(m, rr);
}

void InitializeLastAPTime(mDNS& m, AuthRecord& rr) {
  rr.interval = firstInterval(rr);
  rr.lastSendTime = firstDueTime(m, rr) - rr.interval;

  // The announcements will do for any query that comes meanwhile.
  rr.lastMulticastTime = m.timenow;
  rr.lastMulticastOn = InterfaceId::All;
  SetNextAnnounceProbeTime(m, rr);
}

void SetNextAnnounceProbeTime(mDNS& m, const AuthRecord& rr) {
  if (rr.kind() != RecordKindUnique) {
    if (rr.announceCount > 0 && (rr.isValidAnswer() || rr.kind() == RecordKindDeregistering)) {
      pullForward(m.NextResponseTime, rr.dueTime());
    }
    return;
  }
  if (const Ticks wait = rr.dueTime() - m.timenow; wait > kImplausibleProbeWait) {
    logError("SetNextAnnounceProbeTime: ProbeCount %d Next in %d %s", rr.ProbeCount, wait,
             rr.resrec);
    logError("SetNextAnnounceProbeTime: m->SuppressProbes %d m->timenow %d diff %d",
             m.SuppressProbes, m.timenow, m.SuppressProbes - m.timenow);
  }
  pullForward(m.NextScheduledProbe, rr.dueTime());
  if (m.NextScheduledProbe < m.timenow) m.NextScheduledProbe = m.timenow;
}

void restartProbing(mDNS& m, AuthRecord& rr, uint8_t announcements) {
  rr.ProbeCount = probeCountFor(rr);
  rr.announceCount = announcements;
  InitializeLastAPTime(m, rr);
}

void AcknowledgeRecord(mDNS& m, AuthRecord& rr) {
  if (!rr.callback) return;
  rr.acknowledged = true;
  const CallbackBracket bracket(m, "AcknowledgeRecord");
  rr.callback(m, rr, StatusOk);
}

void SetTargetToHostName(mDNS& m, AuthRecord& rr) {
  const std::optional<NameView> target = targetOf(rr.resrec);
  if (!target) {
    logInfo("SetTargetToHostName: Don't know how to set the target of rrtype %s", rr.resrec.rrtype);
  }
  const bool isOnLink = rr.forceMulticast || rr.isLocalOnly() || IsLocalDomainName(rr.namestorage);
  const std::optional<NameView> host =
      isOnLink ? NameView(m.MulticastHostname) : SetUnicastTargetToHostName(m, rr);
  if (host && (!target || DomainNamesEqual(*target, *host))) return;

  setTarget(rr.resrec, host.value_or(kRootDomain));
  SetRecordRData(rr.resrec);
  if (!host) return;
  rr.needsGoodbye = false;
  restartProbing(m, rr);
}

std::optional<NameView> SetUnicastTargetToHostName(mDNS& m, AuthRecord& rr) {
  if (rr.targetMode != Target_Manual &&
      !isPrivate(GetAuthInfoForName_internal(m, rr.resrec.name))) {
    rr.targetMode = Target_AutoHostAndNATMAP;
  }

  const std::optional<NameView> target = GetServiceTarget(m, rr);
  if (!target || target->isRoot()) {
    logInfo("SetUnicastTargetToHostName No target for %s", rr.resrec);
    rr.state = regState_NoTarget;
    return {};
  }
  logInfo("SetUnicastTargetToHostName target %##s for resource record %s", *target, rr.resrec);
  return target;
}

void InstallPendingRData(mDNS& m, AuthRecord& rr) {
  const SizedStore old{rr.resrec.rdata, rr.resrec.dataLength};
  const SizedStore pending = std::exchange(rr.newData, {});
  SetRecordRData(rr.resrec, pending.store, pending.length);
  if (rr.updateCallback) rr.updateCallback(m, rr, old.store, old.length);
}

void CountProbeFailure(mDNS& m, const AuthRecord& rr) {
  constexpr uint32_t kFailuresBeforeLimit = 15;
  constexpr Ticks kHoldOff = seconds(5);

  m.LastProbeFailure = m.timenow;
  if (++m.ProbeFailureCount < kFailuresBeforeLimit) return;
  m.SuppressProbes = (m.timenow + kHoldOff).nonZero();
  logError("Excessive name conflicts (%lu) for %##s (%s); rate limiting in effect",
           m.ProbeFailureCount, rr.resrec.name, rr.resrec.rrtype);
}

}  // namespace mdns
