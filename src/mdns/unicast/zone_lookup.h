// Finding the zone of a name (SOA), its server for one service (SRV) and that server's address
// (A). The lock must be held, except for the callback and its step.
#pragma once

#include <cstdint>

#include "mdns/core/question.h"
#include "mdns/status.h"

namespace mdns {

enum class ZoneService { Update, Query, LongLivedQueries };

// Called once. Success without a server means that the zone does not offer the service. The lookup
// lives on until it is cancelled, which the callback may do.
using ZoneCallback = void (*)(mDNS&, Status, ZoneLookup&);

struct ZoneLookup {
  bool hasServer() const { return port != 0 && !address.isZero() && !NameView(host).isRoot(); }

  DomainName childName;
  ZoneService service = ZoneService::Update;
  NameView candidate;  // the tail of the child name that is being tried as the zone
  DomainName zoneName;
  uint16_t zoneClass = 0;
  DomainName host;
  uint16_t port = 0;
  IpAddress address;
  bool isPrivate = false;
  ZoneCallback callback = nullptr;
  void* context = nullptr;
  Question question;
};

// Null when memory is short.
ZoneLookup* StartGetZoneData(mDNS& m, NameView name, ZoneService service, ZoneCallback callback,
                             void* context);

// Stops and frees the lookup.
void CancelGetZoneData(mDNS& m, ZoneLookup* lookup);

// Cancels the lookup, if there is one, and clears the pointer.
void dropZoneLookup(mDNS& m, ZoneLookup*& lookup);

void StartZoneQuestion(mDNS& m, ZoneLookup& lookup, DnsType type);
void GetZoneData_QuestionCallback(mDNS& m, Question& q, const ResourceRecord* answer,
                                  AnswerEvent event);

}  // namespace mdns
