/*
 * Finds the server responsible for a name by asking for the zone's SOA record, then the SRV record
 * of the wanted service, then the host's address. One ZoneLookup gathers the results and contains
 * the single question, which is used again for each step and must be stopped before
 * StartZoneQuestion sets it up anew. GetZoneData_QuestionCallback stops it and hands the answer to
 * the step for its type, which asks the next question or calls the lookup's callback. Credentials
 * for a private zone can shorten this path to the last question.
 */
#include "mdns/unicast/zone_lookup.h"

#include <algorithm>
#include <new>
#include <utility>

#include "mdns/core/lock.h"
#include "mdns/core/questions.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/unicast/credentials.h"

namespace mdns {
namespace {

// By service: for a public zone, then for a private one.
constexpr const char* kServicePrefixes[][2] = {
    {"_dns-update._udp", "_dns-update-tls._tcp"},
    {"", "_dns-query-tls._tcp"},
    {"_dns-llq._udp", "_dns-llq-tls._tcp"},
};

DomainName nameToAsk(const ZoneLookup& lookup, DnsType type) {
  if (type == DnsType::SOA) return copyOf(lookup.candidate);
  if (type == DnsType::A) return lookup.host;
  DomainName name;
  DomainNameFromString(name, kServicePrefixes[size_t(lookup.service)][lookup.isPrivate]);
  JoinDomainNames(name, lookup.zoneName);
  return name;
}

// Answers the type of the first question.
DnsType useCredentials(ZoneLookup& lookup, const CredentialEntry& credentials) {
  lookup.isPrivate = true;
  // Keeps as many trailing labels as the credentials' domain has. For host.sub.example.com and the
  // domain example.com, 4 - 2 = 2 labels are skipped. This relies on the name lying within that
  // domain.
  lookup.candidate = SkipDomainLabels(lookup.childName, CountDomainLabels(lookup.childName) -
                                                            CountDomainLabels(credentials.domain));
  logInfo("StartGetZoneData: %sBypassing SOA, SRV query for %##s",
          credentials.serverPort ? "" : "Not ", lookup.childName);
  if (credentials.serverPort == 0) return DnsType::SOA;

  // The credentials already name the server, so only its address remains to be found.
  lookup.zoneName = credentials.domain;
  lookup.zoneClass = kClassInternet;
  lookup.host = credentials.serverHost;
  lookup.port = credentials.serverPort;
  return DnsType::A;
}

// An SOA record with data gives the zone by its owner name. An empty answer moves the search up
// one label, from a.example.com to example.com, and at the root it fails. It also fails at a
// private domain, so that a private name is not sought in the zones above it.
void receiveZone(mDNS& m, ZoneLookup& lookup, const ResourceRecord& soa) {
  if (soa.dataLength > 0) {
    lookup.zoneName = copyOf(soa.name);
    lookup.zoneClass = soa.rrclass;
    return StartZoneQuestion(m, lookup, DnsType::SRV);
  }
  if (lookup.candidate.isRoot()) {
    logInfo("GetZoneData recursed to root label of %##s without finding SOA", lookup.childName);
  } else if (isPrivate(GetAuthInfoForName(m, lookup.candidate))) {
    logInfo("GetZoneData_QuestionCallback: not chopping labels for %##s", lookup.candidate);
  } else {
    lookup.candidate = lookup.candidate.rest();
    return StartZoneQuestion(m, lookup, DnsType::SOA);
  }
  lookup.callback(m, StatusNoSuchName, lookup);
}

void receiveServer(mDNS& m, ZoneLookup& lookup, const ResourceRecord& srv) {
  if (const std::optional<NameView> host = targetOf(srv)) {
    lookup.host = copyOf(*host);
    lookup.port = servicePortOf(srv);
    return StartZoneQuestion(m, lookup, DnsType::A);
  }
  // Having no such server still completes the lookup with StatusOk, but this step then sets
  // neither host nor port.
  lookup.isPrivate = false;
  lookup.callback(m, StatusOk, lookup);
}

void receiveAddress(mDNS& m, ZoneLookup& lookup, const ResourceRecord& a) {
  // An answer of any other length, such as an empty one, leaves the address all zero, and the
  // callback still gets StatusOk.
  IPv4Address address{};
  if (a.dataLength == address.size()) std::ranges::copy(a.data(), address.begin());
  lookup.address = address;
  lookup.callback(m, StatusOk, lookup);
}

void checkStopped(const Question& q, const char* caller) {
  if (q.ThisQInterval == kNotActive) return;
  logError("%s: Question %##s (%s) ThisQInterval %d not -1", caller, q.qname, q.qtype,
           q.ThisQInterval);
}

}  // namespace

ZoneLookup* StartGetZoneData(mDNS& m, NameView name, ZoneService service, ZoneCallback callback,
                             void* context) {
  const CredentialEntry* credentials = GetAuthInfoForName_internal(m, name);
  auto* lookup = new (std::nothrow) ZoneLookup{
      .childName = copyOf(name), .service = service, .callback = callback, .context = context};
  if (!lookup) {
    logError("ERROR: StartGetZoneData - mDNSPlatformMemAllocate failed");
    return nullptr;
  }
  lookup->candidate = lookup->childName;
  const DnsType first =
      isPrivate(credentials) ? useCredentials(*lookup, *credentials) : DnsType::SOA;

  // StartZoneQuestion is also used from the question callback, while here the lock is held, so the
  // call is made within a bracket.
  const CallbackBracket bracket(m, "StartGetZoneData");
  StartZoneQuestion(m, *lookup, first);
  return lookup;
}

// The question is part of the lookup and refers to it as its context, so it has to be stopped
// before the lookup is deleted.
void CancelGetZoneData(mDNS& m, ZoneLookup* lookup) {
  if (lookup->question.ThisQInterval != kNotActive) {
    // It is not kNotActive, so it is in its list.
    mustSucceed(mDNS_StopQuery_internal(m, lookup->question));
  }
  checkStopped(lookup->question, "CancelGetZoneData");
  delete lookup;
}

void dropZoneLookup(mDNS& m, ZoneLookup*& lookup) {
  if (lookup) CancelGetZoneData(m, std::exchange(lookup, nullptr));
}

void StartZoneQuestion(mDNS& m, ZoneLookup& lookup, DnsType type) {
  lookup.question.request() = {.qname = nameToAsk(lookup, type),
                               .qtype = type,
                               .expectUnique = true,
                               .returnIntermediates = true,
                               .callback = GetZoneData_QuestionCallback,
                               .context = &lookup};
  // The responder has a cache, the name is valid and the question is not running.
  mustSucceed(mDNS_StartQuery(m, lookup.question));
}

void GetZoneData_QuestionCallback(mDNS& m, Question& q, const ResourceRecord* answer,
                                  AnswerEvent event) {
  // A record of another type, such as a CNAME on the way, leaves the question running, and so does
  // an empty answer marked as uncached. Other empty answers count as results, and for SOA they
  // send the search one label up.
  if (event == AnswerEvent::Remove || answer->rrtype != q.qtype ||
      (event == AnswerEvent::AddUncached && answer->dataLength == 0)) {
    return;
  }
  // It is running, since it has an answer.
  mustSucceed(mDNS_StopQuery(m, q));
  checkStopped(q, "GetZoneData_QuestionCallback");

  // The question lies inside the lookup, which a step may hand over to its callback, so neither is
  // used after the step returns.
  ZoneLookup& lookup = *static_cast<ZoneLookup*>(q.context);
  if (q.qtype == DnsType::SOA) return receiveZone(m, lookup, *answer);
  if (q.qtype == DnsType::SRV) return receiveServer(m, lookup, *answer);
  receiveAddress(m, lookup, *answer);
}

}  // namespace mdns
