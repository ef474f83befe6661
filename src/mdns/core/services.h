// Publishing a service (RFC 6763) as a set of records that come and go together. All operations
// take the lock.
#pragma once

#include <cstdint>
#include <span>

#include "mdns/core/auth_record.h"
#include "mdns/core/deregistration.h"

namespace mdns {

struct ServiceRecordSet;

// Told StatusOk when the name is the service's own. Its last event, once all records are gone, is
// StatusMemoryFree or StatusNameConflict.
using ServiceEventCallback = void (*)(mDNS&, ServiceRecordSet&, Status);

// The caller sets the record's type and data.
struct ExtraRecord {
  ExtraRecord* next = nullptr;
  void* clientContext = nullptr;
  AuthRecord record;
};

// The caller owns it, and keeps it until its last event.
struct ServiceRecordSet {
  ServiceEventCallback callback = nullptr;
  void* context = nullptr;
  bool hadConflict = false;
  ExtraRecord* extras = nullptr;
  std::span<AuthRecord> subtypes;
  AuthRecord ServiceEnumRecord;
  AuthRecord ServicePTRRecord;
  AuthRecord ServiceSRVRecord;
  AuthRecord ServiceTXTRecord;
};

struct ServiceDescription {
  DomainLabel instance;
  DomainName type;
  DomainName domain;
  DomainName host;    // the root means this host, under whatever name it has
  uint16_t port = 0;  // zero publishes that there is no such service
  Bytes txt;
  std::span<AuthRecord> subtypes;  // each with its subtype as the first label of its name
  InterfaceId InterfaceID = InterfaceId::Any;
  bool includePeers = false;
  bool isKnownUnique = false;  // the name needs no probing
};

// After a failure none of the records is registered.
Status mDNS_RegisterService(mDNS& m, ServiceRecordSet& set, const ServiceDescription& service,
                            ServiceEventCallback callback, void* context);

// An SRV record with port 0. The description's port, data and subtypes are not used.
Status mDNS_RegisterAbsentService(mDNS& m, AuthRecord& rr, const ServiceDescription& service,
                                  RecordCallback callback, void* context);

Status mDNS_DeregisterService_drt(mDNS& m, ServiceRecordSet& set, DeregistrationMode mode);

Status mDNS_AddRecordToService(mDNS& m, ServiceRecordSet& set, ExtraRecord& extra, DataStore store,
                               uint32_t ttl, bool includePeers);

// After a conflict. Without a label, the suffix of the present one is raised.
Status mDNS_RenameService(mDNS& m, ServiceRecordSet& set, const DomainLabel* instance);

// The callbacks of the set's records: the first of a whole service, the second of an absent one.
void ServiceCallback(mDNS& m, AuthRecord& rr, Status status);
void ForwardToServiceCallback(mDNS& m, AuthRecord& rr, Status status);

}  // namespace mdns
