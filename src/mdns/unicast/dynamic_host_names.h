// The host's names in unicast zones. Each has an A and an AAAA record for the primary interface's
// addresses; behind NAT, for the gateway's. Services in such zones take one as their target.
#pragma once

#include <optional>

#include "mdns/core/auth_record.h"
#include "mdns/core/question.h"

namespace mdns {

// After its removal it lives on, unlisted, until both of its records are released.
struct DynamicHostName {
  DynamicHostName* next = nullptr;
  NATTraversalInfo addressRequest;
  DomainName name;
  AuthRecord ipv4Record;
  AuthRecord ipv6Record;

  // During its call the record has the context below, so it must not withdraw the record.
  RecordCallback statusCallback = nullptr;
  void* statusContext = nullptr;
};

// For these five the lock must be held.
void mDNS_AddDynDNSHostName(mDNS& m, NameView name, RecordCallback callback, void* context);
void mDNS_RemoveDynDNSHostName(mDNS& m, NameView name);
void PublishDynamicHostName(mDNS& m, DynamicHostName& host);

// The registered name that is closest to the service's own, or else the name that the primary
// address maps back to. Without either, that is looked up for the next time.
std::optional<NameView> GetServiceTarget(mDNS& m, const AuthRecord& srv);
void GetStaticHostname(mDNS& m);

// Null for what the host does not have. Takes the lock.
void mDNS_SetPrimaryInterfaceInfo(mDNS& m, const IpAddress* v4, const IpAddress* v6,
                                  const IpAddress* router);

void HostnameCallback(mDNS& m, AuthRecord& rr, Status status);
void RegisterHostnameRecord(mDNS& m, NATTraversalInfo& addressRequest);
void FoundStaticHostname(mDNS& m, Question& q, const ResourceRecord* answer, AnswerEvent event);

}  // namespace mdns
