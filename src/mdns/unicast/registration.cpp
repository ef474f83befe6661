#include "mdns/unicast/registration.h"

#include "mdns/core/deregistration.h"
#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/service_records.h"
#include "mdns/unicast/tcp.h"
#include "mdns/unicast/zone_lookup.h"

namespace mdns {
namespace {

constexpr Ticks kFirstUpdateInterval = TicksPerSecond;
constexpr Ticks kMergeDelay = TicksPerSecond;

bool isKnownToZone(RegistrationState state) {
  return state == regState_Pending || state == regState_Registered ||
         state == regState_DeregPending || state == regState_Refreshing ||
         state == regState_Updating;
}

// Records that share an update share the connection of one of them.
void abortSharedUpdate(const mDNS& m, const AuthRecord& rr) {
  bool isFound = false;
  for (AuthRecord& anchor : each(m.RecordList)) {
    if (anchor.updateId != rr.updateId || !anchor.tcp) continue;
    logInfo("uDNS_DeregisterRecord: Found Anchor RR %s terminated", anchor.resrec);
    if (isFound) logError("uDNS_DeregisterRecord: ERROR: Another anchorRR %s found", anchor.resrec);
    dropConnection(anchor.tcp);
    isFound = true;
  }
  if (isFound) return;
  logInfo("uDNSDeregisterRecord: Cannot find the anchor Resource Record for %s, not an error",
          rr.resrec);
}

// Gives the record its zone. False when the lookup is of no use to it.
bool acceptZone(const mDNS& m, AuthRecord& rr, Status status, const ZoneLookup& lookup) {
  const NameView name = rr.resrec.name;
  if (!isListed(m.RecordList, rr)) {
    logError("RecordRegistrationGotZoneData - RR no longer in list.  Discarding.");
  } else if (status != StatusOk) {
    if (status != StatusNoSuchName) logError("RecordRegistrationGotZoneData: error %d", status);
  } else if (rr.resrec.rrclass != lookup.zoneClass) {
    logError("ERROR: New resource record's class (%d) does not match zone class (%d)",
             rr.resrec.rrclass, lookup.zoneClass);
  } else if (NameView(lookup.zoneName).isRoot()) {
    logInfo("RecordRegistrationGotZoneData: No zone found for %##s", name);
  } else if (!endsIn(name, lookup.zoneName)) {
    logError("RecordRegistrationGotZoneData: %##s does not lie in zone %##s", name,
             lookup.zoneName);
  } else {
    rr.zone = SkipDomainLabels(name, CountDomainLabels(name) - CountDomainLabels(lookup.zoneName));
    if (lookup.hasServer()) return true;
    logInfo("RecordRegistrationGotZoneData: No update service in zone %##s", lookup.zoneName);
  }
  return false;
}

// False when the service has to wait for a target or a port mapping.
bool prepareService(mDNS& m, AuthRecord& srv) {
  if (!GetServiceTarget(m, srv)) {
    logInfo("RecordRegistrationGotZoneData - no target for %##s", srv.resrec.name);
  } else if (!needsPortMapping(m, srv)) {
    return true;
  } else if (isPrivate(GetAuthInfoForName_internal(m, srv.resrec.name))) {
    logError(
        "RecordRegistrationGotZoneData: ERROR!! TunnelMode has Target_AutoHostAndNATMAP for %s",
        srv.resrec);
  } else if (srv.mapping.isRunning()) {
    logInfo("RecordRegistrationGotZoneData: StartRecordNatMap for %s, state %d, context %p",
            srv.resrec, srv.state, srv.mapping.clientContext);
    return true;
  } else {
    logInfo("RecordRegistrationGotZoneData StartRecordNatMap %s", srv.resrec);
    srv.state = regState_AwaitingMapping;
    StartRecordNatMap(m, srv);
    return false;
  }
  loseTarget(srv);
  dropZoneLookup(m, srv.nta);
  return false;
}

}  // namespace

void ActivateUnicastRegistration(mDNS& m, AuthRecord& rr) {
  if (const AuthRecord* srv = serviceRecordOf(rr, "ActivateUnicastRegistration")) {
    logInfo("ActivateUnicastRegistration: Found Service Record %s in state %d for %##s (%s)",
            srv->resrec, srv->state, rr.resrec.name, rr.resrec.rrtype);
    rr.state = srv->state;
  }
  if (rr.state == regState_NoTarget) {
    return logInfo("ActivateUnicastRegistration record %s in regState_NoTarget, not activating",
                   rr.resrec);
  }
  const bool isLeaving = rr.kind() == RecordKindDeregistering;
  logInfo("ActivateUnicastRegistration: Resource record %s, current state %d, moving to %s",
          rr.resrec, rr.state, isLeaving ? "DeregPending" : "Pending");
  rr.state = isLeaving ? regState_DeregPending : regState_Pending;
  rr.ProbeCount = rr.announceCount = 0;
  rr.leaseExpiry = {};
  rr.useLease = true;
  rr.targetChanged = false;
  rr.lastUpdateError = StatusOk;
  stopZoneActivity(m, rr);
  scheduleUpdateNow(m, rr);
  pullForward(m.NextUnicastTime, rr.dueTime());
}

void RestartRecordGetZoneData(mDNS& m) {
  logInfo("RestartRecordGetZoneData: ResourceRecords");
  for (AuthRecord& rr : each(m.RecordList)) {
    if (!rr.isUnicast() || rr.state == regState_NoTarget) continue;

    // A late reply must not be taken for one from the server that is found next.
    if (rr.nta) rr.updateId = 0;
    dropZoneLookup(m, rr.nta);
    rr.nta = StartGetZoneData(m, rr.resrec.name, ZoneService::Update, RecordRegistrationGotZoneData,
                              &rr);
  }
}

void RecordRegistrationGotZoneData(mDNS& m, Status status, ZoneLookup& lookup) {
  AuthRecord& rr = *static_cast<AuthRecord*>(lookup.context);
  if (rr.nta != &lookup) {
    logError("RecordRegistrationGotZoneData: nta (%p) != zoneData (%p)  %##s (%s)", rr.nta, &lookup,
             rr.resrec.name, rr.resrec.rrtype);
  }
  checkLockFree(m, "RecordRegistrationGotZoneData");
  const ResponderLock lock(m, "RecordRegistrationGotZoneData");
  if (!acceptZone(m, rr, status, lookup)) return dropZoneLookup(m, rr.nta);

  rr.inPrivateZone = lookup.isPrivate;
  if (rr.state == regState_DeregPending) {
    // The zone's deregistration refuses no record.
    mustSucceed(uDNS_DeregisterRecord(m, rr));
    return;
  }
  if (rr.resrec.rrtype == DnsType::SRV && !prepareService(m, rr)) return;

  // After an error the record keeps the longer interval that it has been given.
  if (rr.lastUpdateError == StatusOk) scheduleUpdateNow(m, rr);
  if (waitForOtherUpdates(m, rr)) {
    logInfo("RecordRegistrationGotZoneData: Delayed registration for %s", rr.resrec);
  }
}

Status uDNS_DeregisterRecord(mDNS& m, AuthRecord& rr) {
  logInfo("uDNS_DeregisterRecord: Resource Record %s, state %d", rr.resrec, rr.state);
  if (!isKnownToZone(rr.state)) {
    logInfo("uDNS_DeregisterRecord: State %d for %##s type %s", rr.state, rr.resrec.name,
            rr.resrec.rrtype);
    if (rr.kind() == RecordKindDeregistering) CompleteDeregistration(m, rr);
    return StatusOk;
  }
  if (rr.updateId != 0) abortSharedUpdate(m, rr);

  rr.state = regState_DeregPending;
  scheduleUpdateNow(m, rr);
  if (waitForOtherUpdates(m, rr)) {
    // A zone whose key is going will lose more records than this one.
    const CredentialEntry* credentials = GetAuthInfoForName_internal(m, rr.resrec.name);
    if (credentials && credentials->deletionTime.isSet()) {
      rr.lastSendTime = rr.lastSendTime + kMergeDelay;
    }
  }
  pullForward(m.NextUnicastTime, rr.dueTime());
  return StatusOk;
}

Status UnlinkResourceRecord(mDNS& m, AuthRecord& rr) {
  if (!removeFrom(m.RecordList, rr)) {
    logError("UnlinkResourceRecord:ERROR!! - no such active record %##s", rr.resrec.name);
    return StatusNoSuchRecord;
  }
  movePast(m.CurrentRecord, rr);
  movePast(m.NewLocalRecordList, rr);
  rr.next = nullptr;
  if (rr.mapping.isRunning() && rr.resrec.rrtype == DnsType::SRV) {
    setServicePort(rr.resrec, rr.mapping.IntPort);
  }
  stopZoneActivity(m, rr);
  return StatusOk;
}

bool MayMergeRecordUpdate(mDNS& m, const AuthRecord& rr, Time time) {
  if (!rr.isUnicast() || rr.dueTime() > time || !rr.zone) return false;
  const CredentialEntry* credentials = GetAuthInfoForName_internal(m, *rr.zone);
  if (credentials && credentials->hasExpired(m.timenow)) return false;
  return isKnownToZone(rr.state) && rr.nta && !rr.nta->address.isZero() && rr.useLease &&
         !rr.neverMerge;
}

void scheduleUpdateNow(const mDNS& m, AuthRecord& rr) {
  rr.interval = kFirstUpdateInterval;
  rr.lastSendTime = m.timenow - kFirstUpdateInterval;
}

bool waitForOtherUpdates(mDNS& m, AuthRecord& rr) {
  if (!MayMergeRecordUpdate(m, rr, m.timenow + kMergeDelay)) return false;
  rr.lastSendTime = rr.lastSendTime + kMergeDelay;
  return true;
}

void stopZoneActivity(mDNS& m, AuthRecord& rr) {
  rr.updateId = 0;
  endNatOperation(m, rr.mapping);
  dropZoneLookup(m, rr.nta);
  dropConnection(rr.tcp);
}

}  // namespace mdns
