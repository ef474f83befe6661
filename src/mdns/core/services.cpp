#include "mdns/core/services.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "mdns/core/lock.h"
#include "mdns/core/registration.h"
#include "mdns/list.h"
#include "mdns/log.h"
#include "mdns/wire/label_suffix.h"
#include "mdns/wire/service_name.h"

namespace mdns {
namespace {

AuthRecordScope scopeFor(InterfaceId id, bool includePeers) {
  if (id == InterfaceId::LocalOnly) return AuthRecordLocalOnly;
  if (id == InterfaceId::PeerToPeer) return AuthRecordPeerToPeer;
  return !isSet(id) && includePeers ? AuthRecordAnyWithPeers : AuthRecordAny;
}

void setUpMember(ServiceRecordSet& set, AuthRecord& rr, const ServiceDescription& service,
                 DnsType type, uint32_t ttl, RecordKind kind) {
  mDNS_SetupResourceRecord(rr, {}, service.InterfaceID, type, ttl, kind,
                           scopeFor(service.InterfaceID, service.includePeers), ServiceCallback,
                           &set);
}

uint32_t serviceTtl(NameView type) {
  static constexpr DomainName kShortLivedType = nameFromLabels({"_ubd", "_tcp"});
  constexpr uint32_t kShortTtl = 10;
  return DomainNamesEqual(type, kShortLivedType) ? kShortTtl : kHostRecordTtl;
}

void setUpMembers(ServiceRecordSet& set, const ServiceDescription& service) {
  setUpMember(set, set.ServiceEnumRecord, service, DnsType::PTR, kStandardTtl, RecordKindAdvisory);
  setUpMember(set, set.ServicePTRRecord, service, DnsType::PTR, kStandardTtl, RecordKindShared);
  setUpMember(set, set.ServiceSRVRecord, service, DnsType::SRV, serviceTtl(service.type),
              service.isKnownUnique ? RecordKindKnownUnique : RecordKindUnique);
  setUpMember(set, set.ServiceTXTRecord, service, DnsType::TXT, kStandardTtl, RecordKindUnique);
}

// The priority and the weight are zero.
bool describeInstance(AuthRecord& srv, const ServiceDescription& service, uint16_t port) {
  if (!ConstructServiceName(srv.namestorage, &service.instance, service.type, service.domain)) {
    return false;
  }
  std::fill_n(srv.resrec.rdata.begin(), layoutOf(DnsType::SRV).prefix, 0);
  setServicePort(srv.resrec, port);
  setTarget(srv.resrec, service.host);
  srv.targetMode = NameView(service.host).isRoot() ? Target_AutoHost : Target_Manual;
  return true;
}

bool describePointer(ServiceRecordSet& set, AuthRecord& ptr, NameView type, NameView domain) {
  setTarget(ptr.resrec, set.ServiceSRVRecord.namestorage);
  ptr.additionals = {&set.ServiceSRVRecord, &set.ServiceTXTRecord};
  return ConstructServiceName(ptr.namestorage, nullptr, type, domain);
}

bool describeMembers(ServiceRecordSet& set, const ServiceDescription& service) {
  if (!ConstructServiceName(set.ServiceEnumRecord.namestorage, nullptr, kServiceEnumerationType,
                            service.domain) ||
      !describeInstance(set.ServiceSRVRecord, service, service.port) ||
      !describePointer(set, set.ServicePTRRecord, service.type, service.domain)) {
    return false;
  }
  setTarget(set.ServiceEnumRecord.resrec, set.ServicePTRRecord.namestorage);
  set.ServiceTXTRecord.namestorage = set.ServiceSRVRecord.namestorage;
  set.ServiceTXTRecord.DependentOn = &set.ServiceSRVRecord;

  for (AuthRecord& ptr : set.subtypes) {
    DomainName subtype;
    AddLiteralLabel(subtype, NameView(ptr.namestorage).label());
    JoinDomainNames(subtype, service.type);
    setUpMember(set, ptr, service, DnsType::PTR, kStandardTtl, RecordKindShared);
    if (!describePointer(set, ptr, subtype, service.domain)) return false;
  }
  return true;
}

// The PTR record comes last, since the others must be there once it leads to them.
Status registerMembers(mDNS& m, ServiceRecordSet& set) {
  std::vector<AuthRecord*> records = {&set.ServiceTXTRecord, &set.ServiceEnumRecord};
  for (AuthRecord& subtype : set.subtypes) records.push_back(&subtype);
  records.push_back(&set.ServicePTRRecord);

  Status status = StatusOk;
  {
    const ResponderLock lock(m, "mDNS_RegisterService");
    if ((status = mDNS_Register_internal(m, set.ServiceSRVRecord))) return status;
    for (AuthRecord* rr : records) {
      if ((status = mDNS_Register_internal(m, *rr))) break;
    }
  }
  // What was registered goes again; the owner hears of the first failure.
  if (status != StatusOk) {
    static_cast<void>(mDNS_DeregisterService_drt(m, set, DeregistrationMode::Normal));
  }
  return status;
}

bool isAllGone(const ServiceRecordSet& set) {
  const auto isGone = [](const AuthRecord& rr) { return rr.kind() == RecordKindUnregistered; };
  return isGone(set.ServiceSRVRecord) && isGone(set.ServiceTXTRecord) &&
         isGone(set.ServicePTRRecord) && isGone(set.ServiceEnumRecord) &&
         std::ranges::all_of(set.subtypes, isGone) &&
         !findIn(set.extras, [&](const ExtraRecord& extra) { return !isGone(extra.record); });
}

}  // namespace

Status mDNS_RegisterService(mDNS& m, ServiceRecordSet& set, const ServiceDescription& service,
                            ServiceEventCallback callback, void* context) {
  set.callback = callback;
  set.context = context;
  set.hadConflict = false;
  set.extras = nullptr;
  set.subtypes = service.subtypes;
  if (service.txt.size() > UINT16_MAX) return StatusBadParameter;
  if (!set.ServiceTXTRecord.rdatastorage.reserve(service.txt.size())) return StatusNoMemory;

  setUpMembers(set, service);
  if (service.port == 0) {
    return mDNS_RegisterAbsentService(m, set.ServiceSRVRecord, service, ForwardToServiceCallback,
                                      &set);
  }
  if (!describeMembers(set, service)) return StatusBadParameter;
  setData(set.ServiceTXTRecord.resrec, service.txt);
  return registerMembers(m, set);
}

Status mDNS_RegisterAbsentService(mDNS& m, AuthRecord& rr, const ServiceDescription& service,
                                  RecordCallback callback, void* context) {
  mDNS_SetupResourceRecord(rr, {}, service.InterfaceID, DnsType::SRV, kHostRecordTtl,
                           RecordKindUnique, scopeFor(service.InterfaceID, service.includePeers),
                           callback, context);
  return describeInstance(rr, service, 0) ? mDNS_Register(m, rr) : StatusBadParameter;
}

Status mDNS_DeregisterService_drt(mDNS& m, ServiceRecordSet& set, DeregistrationMode mode) {
  if (servicePortOf(set.ServiceSRVRecord.resrec) == 0) {
    return mDNS_Deregister(m, set.ServiceSRVRecord);
  }
  if (set.ServicePTRRecord.kind() == RecordKindUnregistered) return StatusBadReference;
  if (set.ServicePTRRecord.kind() == RecordKindDeregistering) {
    logInfo("Service set for %##s already in the process of deregistering",
            set.ServiceSRVRecord.resrec.name);
    // The client wants the service gone, and must not be told to rename it.
    set.hadConflict = false;
    return StatusOk;
  }

  // A conflict may have removed the unique records already.
  const ResponderLock lock(m, "mDNS_DeregisterService_drt");
  static_cast<void>(mDNS_Deregister_internal(m, set.ServiceSRVRecord, DeregistrationMode::Repeat));
  static_cast<void>(mDNS_Deregister_internal(m, set.ServiceTXTRecord, DeregistrationMode::Repeat));
  // Only the PTR record's withdrawal speaks for the set.
  static_cast<void>(mDNS_Deregister_internal(m, set.ServiceEnumRecord, mode));
  for (ExtraRecord& extra : each(set.extras)) {
    static_cast<void>(mDNS_Deregister_internal(m, extra.record, DeregistrationMode::Repeat));
  }
  for (AuthRecord& subtype : set.subtypes) {
    static_cast<void>(mDNS_Deregister_internal(m, subtype, mode));
  }
  return mDNS_Deregister_internal(m, set.ServicePTRRecord, mode);
}

Status mDNS_AddRecordToService(mDNS& m, ServiceRecordSet& set, ExtraRecord& extra, DataStore store,
                               uint32_t ttl, bool includePeers) {
  const InterfaceId id = set.ServicePTRRecord.resrec.InterfaceID;
  AuthRecord& rr = extra.record;
  extra.next = nullptr;
  mDNS_SetupResourceRecord(rr, store, id, rr.resrec.rrtype, ttl, RecordKindUnique,
                           scopeFor(id, includePeers), ServiceCallback, &set);
  rr.namestorage = set.ServiceSRVRecord.namestorage;
  rr.DependentOn = &set.ServiceSRVRecord;

  const ResponderLock lock(m, "mDNS_AddRecordToService");
  const Status status = mDNS_Register_internal(m, rr);
  if (status == StatusOk) appendTo(set.extras, extra);
  return status;
}

Status mDNS_RenameService(mDNS& m, ServiceRecordSet& set, const DomainLabel* instance) {
  const AuthRecord& srv = set.ServiceSRVRecord;
  ServiceDescription service{.port = servicePortOf(srv.resrec),
                             .txt = set.ServiceTXTRecord.resrec.data(),
                             .subtypes = set.subtypes,
                             .InterfaceID = set.ServicePTRRecord.resrec.InterfaceID};
  if (!SplitServiceName(srv.resrec.name, service.instance, service.type, service.domain)) {
    return StatusBadParameter;
  }
  if (srv.targetMode == Target_Manual) service.host = copyOf(*targetOf(srv.resrec));
  if (instance) {
    service.instance = *instance;
  } else {
    BumpLabelSuffix(service.instance, LabelStyle::RichText);
  }

  ExtraRecord* extras = set.extras;
  Status status = mDNS_RegisterService(m, set, service, set.callback, set.context);
  while (extras && status == StatusOk) {
    ExtraRecord& extra = *std::exchange(extras, extras->next);
    const ResourceRecord& rr = extra.record.resrec;
    status = mDNS_AddRecordToService(m, set, extra, rr.rdata, rr.ttl, false);
  }
  return status;
}

void ServiceCallback(mDNS& m, AuthRecord& rr, Status status) {
  auto& set = *static_cast<ServiceRecordSet*>(rr.context);
  if (status == StatusOk && &rr != &set.ServiceSRVRecord) return;
  if (status == StatusNameConflict) {
    set.hadConflict = true;
    // The release of its last record tells the owner.
    static_cast<void>(mDNS_DeregisterService_drt(m, set, DeregistrationMode::Normal));
    return;
  }
  if (status == StatusMemoryFree) {
    if (!isAllGone(set)) return;
    if (set.hadConflict) status = StatusNameConflict;
  }
  logInfo("ServiceCallback: All records %s for %##s",
          status == StatusOk ? "Registered" : "Unregistered", set.ServicePTRRecord.resrec.name);
  ForwardToServiceCallback(m, rr, status);
}

void ForwardToServiceCallback(mDNS& m, AuthRecord& rr, Status status) {
  auto& set = *static_cast<ServiceRecordSet*>(rr.context);
  if (set.callback) set.callback(m, set, status);
}

}  // namespace mdns
