/*
 * Keeps service records in a unicast zone in line with the host name they point at and with the
 * port mapping they need. UpdateOneSRVRecord compares an SRV record with the wanted target and
 * mapping, and on a change sets a new state and schedules an update. Once that update is done,
 * hndlSRVChanged checks the target again, as it may have moved meanwhile. The PTR and TXT records
 * of a service follow its SRV record through UpdateAllServiceRecords. A port mapping joins the
 * same path in CompleteRecordNatMap, which runs as a callback and takes the lock itself.
 */
#include "mdns/unicast/service_records.h"

#include "mdns/core/lock.h"
#include "mdns/core/registration.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/zone_lookup.h"

namespace mdns {
namespace {

// The root when there is none.
NameView wantedTarget(mDNS& m, const AuthRecord& srv) {
  return GetServiceTarget(m, srv).value_or(kRootDomain);
}

bool pointsAt(const AuthRecord& srv, NameView target) {
  // A record without a target counts as pointing at the root, so that "none" before and "none" now
  // is no change.
  return DomainNamesEqual(targetOf(srv.resrec).value_or(kRootDomain), target);
}

// A mapping that is no longer needed matters only if it has changed the port.
bool mappingHasChanged(const mDNS& m, const AuthRecord& srv) {
  // While a mapping is needed, one that is not running counts as a change, whatever its port.
  if (needsPortMapping(m, srv)) return !srv.mapping.isRunning();
  return srv.mapping.isRunning() && srv.mapping.RequestedPort != servicePortOf(srv.resrec);
}

void scheduleTargetChange(const mDNS& m, AuthRecord& rr, RegistrationState state) {
  // Tells that the update is due to a change of target. The mark is cleared when the change is
  // settled or the record is registered afresh.
  rr.targetChanged = true;
  rr.state = state;
  scheduleUpdateNow(m, rr);
}

void changePublishedTarget(mDNS& m, AuthRecord& srv, NameView target) {
  if (target.isRoot()) {
    logInfo("UpdateOneSRVRecord: SRV record changed for service %##s de-registering",
            srv.resrec.name);
    // The record keeps its old target for now, as the deregistration still concerns the old data.
    // It is cleared in settleWithoutTarget.
    scheduleTargetChange(m, srv, regState_DeregPending);
    UpdateAllServiceRecords(m, srv, false);
  } else {
    logInfo(
        "UpdateOneSRVRecord: SRV record changed for service %##s, registering with new target %##s",
        srv.resrec.name, target);
    // The other records of the service do not name the host, so the SRV record alone is sent
    // again.
    scheduleTargetChange(m, srv, regState_Pending);
  }
}

void followChange(mDNS& m, AuthRecord& srv, NameView target, bool mappingChanged) {
  switch (srv.state) {
    case regState_Pending:
    case regState_Registered:
    case regState_DeregPending:
    case regState_Refreshing:
      return changePublishedTarget(m, srv, target);
    case regState_AwaitingMapping:
    case regState_Updating:
      // Nothing is lost for a record that awaits its mapping, because useMapping looks up the
      // target anew.
      return;
    case regState_MappingFailed:
      // A new target does not help if the mapping has failed, so only a change of the mapping
      // leads to another try.
      if (!mappingChanged) return;
      [[fallthrough]];
    case regState_NoTarget:
      // Nothing of the service is published in this state, so all its records are registered and
      // not just this one.
      if (!target.isRoot()) return RegisterAllServiceRecords(m, srv);
      return logInfo("UpdateOneSRVRecord: No target yet for Resource Record %s", srv.resrec);
    default:
      logError("UpdateOneSRVRecord: Unknown state %d for %##s", srv.state, srv.resrec.name);
  }
}

void settleWithoutTarget(const mDNS& m, AuthRecord& srv) {
  const NameView name = srv.resrec.name;
  // The deregistration has gone through, and only now may the old target be dropped.
  if (srv.state == regState_DeregPending) {
    logInfo("hndlSRVChanged: SRVChanged, No Target, SRV Deregistered for %##s, state %d", name,
            srv.state);
    loseTarget(srv);
  } else if (srv.state == regState_Pending) {
    logInfo("hndlSRVChanged: SRVChanged, No Target, Deregistering again %##s, state %d", name,
            srv.state);
    // The target was lost while the record was being registered, so what has just been published
    // must be taken back.
    scheduleTargetChange(m, srv, regState_DeregPending);
  } else {
    logInfo("hndlSRVChanged: Not in DeregPending or RegPending state %##s, state %d", name,
            srv.state);
  }
}

void publishMember(mDNS& m, AuthRecord& rr) {
  rr.targetChanged = false;
  // A pending record whose zone server is known is already on its way. One that still lacks the
  // address is activated again.
  const bool isUnderWay = rr.state == regState_Pending && rr.nta && !rr.nta->address.isZero();
  const bool isNeeded = rr.state != regState_Registered && !isUnderWay;
  logInfo("UpdateAllServiceRecords: %sregistering %s, state %d", isNeeded ? "" : "not ", rr.resrec,
          rr.state);
  if (isNeeded) ActivateUnicastRegistration(m, rr);
}

bool awaitsMapping(const AuthRecord& srv, const NATTraversalInfo& mapping) {
  // The checks for deregistration matter because a mapping can arrive late, and must not publish a
  // record that is being withdrawn.
  if (mapping.NATLease == 0) {
    logError("CompleteRecordNatMap No NATLease for %s", srv.resrec);
  } else if (srv.resrec.rrtype != DnsType::SRV) {
    logError("CompleteRecordNatMap: Not a service record %s", srv.resrec);
  } else if (srv.kind() == RecordKindDeregistering) {
    logInfo("CompleteRecordNatMap called for %s, Service deregistering", srv.resrec);
  } else if (srv.state == regState_DeregPending) {
    logInfo("CompleteRecordNatMap called for %s, record in DeregPending", srv.resrec);
  } else {
    return true;
  }
  return false;
}

void useMapping(mDNS& m, AuthRecord& srv, uint16_t externalPort) {
  const NameView target = wantedTarget(m, srv);
  // Without a target or an external port nobody could reach the service, so its other records are
  // withdrawn too.
  if (target.isRoot() || externalPort == 0) {
    if (target.isRoot()) {
      logInfo("CompleteRecordNatMap - no target for %##s, ExternalPort %d", srv.resrec.name,
              externalPort);
    }
    loseTarget(srv);
    return UpdateAllServiceRecords(m, srv, false);
  }
  logInfo("CompleteRecordNatMap - Target %##s for ResourceRecord %##s, ExternalPort %d", target,
          srv.resrec.name, externalPort);
  if (!pointsAt(srv, target)) {
    setTarget(srv.resrec, target);
    SetRecordRData(srv.resrec);
  }
  srv.targetChanged = false;
  // The state must be set before the other records are updated, because UpdateAllServiceRecords
  // refuses to publish for a record without a target.
  srv.state = regState_Pending;
  scheduleUpdateNow(m, srv);
  // Holds the update back if it can, so that the updates of the other records, started next, may
  // share its message.
  waitForOtherUpdates(m, srv);
  UpdateAllServiceRecords(m, srv, true);
}

}  // namespace

AuthRecord* serviceRecordOf(const AuthRecord& rr, const char* caller) {
  const DnsType type = rr.resrec.rrtype;
  // A PTR record refers to its SRV record as its first additional, a TXT record as the one it
  // depends on. Other types, the SRV record itself among them, give null.
  AuthRecord* srv = type == DnsType::PTR   ? rr.additionals[0]
                    : type == DnsType::TXT ? rr.DependentOn
                                           : nullptr;
  if (!srv || srv->resrec.rrtype == DnsType::SRV) return srv;
  logError("%s: ERROR!! Resource record %s wrong, expecting SRV type", caller, srv->resrec);
  return nullptr;
}

// A server that has a private address itself is taken to be on our side of the gateway.
bool needsPortMapping(const mDNS& m, const AuthRecord& srv) {
  // A port of zero leaves nothing to map. Until the zone's server is known the answer is no, since
  // nobody can tell on which side of the gateway it is.
  return srv.targetMode == Target_AutoHostAndNATMAP && servicePortOf(srv.resrec) != 0 &&
         m.AdvertisedAddrV4.isPrivateV4() && srv.nta && !srv.nta->address.isPrivateV4();
}

// Changes the SRV record alone and sends nothing. The caller sees to the other records of the
// service.
void loseTarget(AuthRecord& srv) {
  setTarget(srv.resrec, kRootDomain);
  srv.resrec.dataLength = srv.resrec.estimatedLength = 0;
  srv.state = regState_NoTarget;
}

void UpdateOneSRVRecord(mDNS& m, AuthRecord& srv) {
  const NameView target = wantedTarget(m, srv);
  const bool targetChanged =
      !pointsAt(srv, target) || (!target.isRoot() && srv.state == regState_NoTarget);
  const bool mappingChanged = mappingHasChanged(m, srv);
  logInfo("UpdateOneSRVRecord: Resource Record %s TargetChanged %d, NewTarget %##s", srv.resrec,
          targetChanged, target);
  checkLockHeld(m, "UpdateOneSRVRecord");
  if (!targetChanged && !mappingChanged) return;

  // A record that is being withdrawn must not be brought back by a new target or mapping.
  if (srv.kind() == RecordKindDeregistering) {
    return logInfo(
        "UpdateOneSRVRecord: Deregistering record, Ignoring TargetChanged %d, NATChanged %d for "
        "%##s, state %d",
        targetChanged, mappingChanged, srv.resrec.name, srv.state);
  }
  logInfo("UpdateOneSRVRecord: TargetChanged %d, NATChanged %d for %##s, state %d, newtarget %##s",
          targetChanged, mappingChanged, srv.resrec.name, srv.state, target);
  followChange(m, srv, target, mappingChanged);
}

void hndlSRVChanged(mDNS& m, AuthRecord& srv) {
  const NameView target = wantedTarget(m, srv);
  // Cleared before the cases below, since some of them schedule another change and set it again.
  srv.targetChanged = false;
  if (target.isRoot()) return settleWithoutTarget(m, srv);

  // The update was sent for the target that is still wanted, so the record is now registered.
  if (srv.state == regState_Pending && pointsAt(srv, target)) {
    srv.state = regState_Registered;
  } else if (srv.state == regState_Pending || srv.state == regState_DeregPending) {
    // The target has changed again while the update was under way.
    logInfo(
        "hndlSRVChanged: SRVChanged, Valid Target %##s, Registering all records for %##s, state %d",
        target, srv.resrec.name, regState_NoTarget);
    // Dropping the target first makes UpdateOneSRVRecord see a change from none to a valid one.
    // That leads through followChange to RegisterAllServiceRecords, which starts the whole service
    // again.
    loseTarget(srv);
    UpdateOneSRVRecord(m, srv);
  }
}

void UpdateAllServiceRecords(mDNS& m, const AuthRecord& srv, bool publish) {
  if (srv.resrec.rrtype != DnsType::SRV) {
    return logError("UpdateAllServiceRecords:ERROR!! ResourceRecord not a service record %s",
                    srv.resrec);
  }
  // The other records would lead clients to a service that has no host. Withdrawing them is still
  // allowed in this state.
  if (publish && srv.state == regState_NoTarget) {
    return logError(
        "UpdateAllServiceRecords:ERROR!! SRV record %s in noTarget state during registration",
        srv.resrec);
  }
  for (AuthRecord& rr : each(m.RecordList)) {
    // The SRV record is not its own member, as serviceRecordOf gives null for it, so callers must
    // schedule it themselves.
    if (!rr.isUnicast() || serviceRecordOf(rr, "UpdateAllServiceRecords") != &srv) continue;
    if (publish) {
      publishMember(m, rr);
    } else {
      logInfo("UpdateAllServiceRecords: deregistering %s", rr.resrec);
      // The mark is set on these records too, although the target that changed is the SRV
      // record's.
      scheduleTargetChange(m, rr, regState_DeregPending);
    }
  }
}

void RegisterAllServiceRecords(mDNS& m, AuthRecord& srv) {
  logInfo("RegisterAllServiceRecords: Service Record %##s", srv.resrec.name);
  srv.targetChanged = false;
  // It logs a record that was not listed, and the registration puts it back either way.
  static_cast<void>(UnlinkResourceRecord(m, srv));
  // A refused record stays out of the list, as before this call.
  static_cast<void>(mDNS_Register_internal(m, srv));
  // If the registration leaves the SRV record without a target, this call logs that and does not
  // touch the others.
  UpdateAllServiceRecords(m, srv, true);
}

void StartRecordNatMap(mDNS& m, AuthRecord& srv) {
  const ResourceRecord& rr = srv.resrec;
  if (rr.rrtype != DnsType::SRV) {
    return logError("StartRecordNatMap: Resource Record %##s type %d, not supported", rr.name,
                    rr.rrtype);
  }
  constexpr int kInstanceAndServiceLabels = 2;
  // In "Printer._ipp._tcp.example.com" the first two labels are the instance and the service,
  // which leaves "_tcp" as the transport.
  const std::string_view transport = SkipDomainLabels(rr.name, kInstanceAndServiceLabels).label();
  const bool isTcp = DomainLabelsEqual(transport, "_tcp");
  if (!isTcp && !DomainLabelsEqual(transport, "_udp")) {
    return logError("StartRecordNatMap: could not determine transport protocol of service %##s",
                    rr.name);
  }
  // The mapping is overwritten next, so a running operation on it has to be ended first.
  endNatOperation(m, srv.mapping);
  // The requested port is the service's own. mappingHasChanged later compares it with the port in
  // the record. The context points at the record that contains the mapping, so the record must
  // stay in place while the mapping runs.
  srv.mapping = {.Protocol = isTcp ? NatProtocol::Tcp : NatProtocol::Udp,
                 .IntPort = servicePortOf(rr),
                 .RequestedPort = servicePortOf(rr),
                 .clientCallback = CompleteRecordNatMap,
                 .clientContext = &srv};
  // It has just been ended, so it is not in NATList.
  mustSucceed(mDNS_StartNATOperation_internal(m, srv.mapping));
}

void CompleteRecordNatMap(mDNS& m, NATTraversalInfo& mapping) {
  auto* srv = static_cast<AuthRecord*>(mapping.clientContext);
  if (!srv) return logError("CompleteRecordNatMap called with unknown AuthRecord object");
  if (!awaitsMapping(*srv, mapping)) return;

  const ResponderLock lock(m, "CompleteRecordNatMap");
  // An address of zero means that the zone lookup has not produced a server yet.
  if (srv->nta && !srv->nta->address.isZero()) return useMapping(m, *srv, mapping.ExternalPort);
  logInfo("CompleteRecordNatMap called for %s but no zone information!", srv->resrec);
  // Without the zone's server it is unknown whether a mapping is needed at all. The mapping is
  // given up and the record goes back to pending, with its update scheduled at once.
  endNatOperation(m, mapping);
  srv->state = regState_Pending;
  scheduleUpdateNow(m, *srv);
}

}  // namespace mdns
