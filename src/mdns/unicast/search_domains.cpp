/*
 * Keeps the list of search domains in step with the platform's configuration and turns the answers
 * to their domain questions into local records. A reload marks every entry, lets the platform go
 * through the list, then retires what is still marked and starts questions for the rest. Those
 * questions call FoundDomain, which publishes or withdraws one record for each answer. An entry
 * owns its questions directly and its records through a linked list, and both must be gone before
 * the entry is erased.
 */
#include "mdns/unicast/search_domains.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "mdns/core/deregistration.h"
#include "mdns/core/lock.h"
#include "mdns/core/registration.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "primitives/immortal.h"

namespace mdns {
namespace {

constexpr uint32_t kDomainRecordTtl = 7200;

// The results in startEnumeration are stored in this order, so its log text must name the kinds in
// the same order. FoundDomain searches here as well, and would take a kind that is left out for an
// unknown question.
constexpr DomainKind kStartOrder[] = {
    mDNS_DomainTypeBrowse, mDNS_DomainTypeBrowseDefault, mDNS_DomainTypeRegistration,
    mDNS_DomainTypeRegistrationDefault, mDNS_DomainTypeBrowseAutomatic};
constexpr DomainKind kStopOrder[] = {
    mDNS_DomainTypeBrowse, mDNS_DomainTypeRegistration, mDNS_DomainTypeBrowseDefault,
    mDNS_DomainTypeRegistrationDefault, mDNS_DomainTypeBrowseAutomatic};

// The local domain is left out because it is where the answers themselves are published.
bool isWorthAsking(const SearchDomainEntry& entry) {
  return !isSet(entry.InterfaceID) && !DomainNamesEqual(entry.domain, kLocalDomain);
}

// Unlinks the element before its record is deregistered, because the callback may free it and the
// list must not point at it by then. The list must not be empty.
AuthRecord& takeFirstRecord(SearchDomainEntry& entry) {
  return std::exchange(entry.records, entry.records->next)->record;
}

void startEnumeration(mDNS& m, SearchDomainEntry& entry) {
  std::array<Status, kDomainKinds> results;
  // The questions keep the entry's address as their context, so an entry must not move while they
  // run. A std::list guarantees that.
  std::ranges::transform(kStartOrder, results.begin(), [&](DomainKind kind) {
    return mDNS_StartDomainQuery(m, entry.questions[kind], kind, entry.domain, entry.InterfaceID,
                                 FoundDomain, &entry);
  });
  // Set even if some kinds were refused, so that retire stops the others and a later reload does
  // not start them twice.
  entry.hasQuestions = true;
  if (std::ranges::all_of(results, [](Status status) { return status == StatusOk; })) return;
  logError(
      "uDNS_SetupSearchDomains: GetDomains for domain %##s returned error(s):\n"
      "%d (mDNS_DomainTypeBrowse)\n%d (mDNS_DomainTypeBrowseDefault)\n"
      "%d (mDNS_DomainTypeRegistration)\n%d (mDNS_DomainTypeRegistrationDefault)"
      "%d (mDNS_DomainTypeBrowseAutomatic)\n",
      entry.domain, results[0], results[1], results[2], results[3], results[4]);
}

void retire(mDNS& m, SearchDomainEntry& entry) {
  // The questions stop first, so that no further answer adds a record while the list is being
  // emptied.
  if (entry.hasQuestions) {
    // A question that was refused at the start has nothing to stop.
    for (const DomainKind kind : kStopOrder) {
      static_cast<void>(mDNS_StopQuery(m, entry.questions[kind]));
    }
  }
  while (entry.records) {
    if (const Status status = mDNS_Deregister(m, takeFirstRecord(entry))) {
      logError("uDNS_SetupSearchDomains:: ERROR!! mDNS_Deregister returned %d", status);
    }
  }
}

void publish(mDNS& m, SearchDomainEntry& entry, const DomainName& name, NameView domain) {
  // The pointer owns the element until registration has succeeded, so each early return frees it.
  // From then on the entry's list holds it, and ReleaseDomainRecordElement deletes it.
  std::unique_ptr<DomainRecordElement> element(new (std::nothrow) DomainRecordElement);
  if (!element) return logError("ERROR: FoundDomain out of memory");
  AuthRecord& rr = element->record;
  mDNS_SetupResourceRecord(rr, {}, InterfaceId::LocalOnly, DnsType::PTR, kDomainRecordTtl,
                           RecordKindShared, AuthRecordLocalOnly, ReleaseDomainRecordElement,
                           element.get());
  rr.namestorage = name;
  setTarget(rr.resrec, domain);
  SetRecordRData(rr.resrec);
  logInfo("FoundDomain: Registering %s", rr.resrec);
  if (const Status status = mDNS_Register(m, rr)) {
    return logError("ERROR: FoundDomain - mDNS_Register returned %d", status);
  }
  element->next = entry.records;
  entry.records = element.release();
}

void withdraw(mDNS& m, SearchDomainEntry& entry, const DomainName& name, NameView domain) {
  releaseFrom(
      entry.records,
      [&](const DomainRecordElement& element) {
        const ResourceRecord& rr = element.record.resrec;
        // One list holds the records of all kinds, so the domain alone is not enough. If a domain
        // is no longer recommended for browsing, its record for registering must stay.
        return DomainNamesEqual(rr.name, name) && DomainNamesEqual(*targetOf(rr), domain);
      },
      [&](DomainRecordElement& element) {
        // Logged before the deregistration, which may end with the element freed.
        logInfo("FoundDomain: Deregistering %s", element.record.resrec);
        if (const Status status = mDNS_Deregister(m, element.record)) {
          logError("ERROR: FoundDomain - mDNS_Deregister returned %d", status);
        }
      });
}

}  // namespace

std::list<SearchDomainEntry>& searchList() {
  static primitives::Immortal<std::list<SearchDomainEntry>> list;
  return *list;
}

Status uDNS_SetupSearchDomains(mDNS& m, bool startQuestions) {
  // An entry whose mark is still set after the platform has read the configuration is no longer
  // wanted.
  for (SearchDomainEntry& entry : searchList()) entry.isToBeDeleted = true;
  {
    // The lock covers only the reading. The questions and records below are started and stopped
    // after it has been released.
    const ResponderLock lock(m, "uDNS_SetupSearchDomains");
    m.Platform->mDNSPlatformReadDNSConfig(m, false, true, nullptr);
  }
  if (startQuestions) m.StartDomainQueries = true;

  for (SearchDomainEntry& entry : searchList()) {
    // The flags are 1 for an entry to be deleted plus 2 for one with questions, so 3 is a running
    // entry about to go.
    logInfo("uDNS_SetupSearchDomains:action %d: Flags %d,  AuthRecs %p, InterfaceID %p %##s",
            startQuestions, entry.isToBeDeleted | entry.hasQuestions << 1, entry.records,
            entry.InterfaceID, entry.domain);
    if (entry.isToBeDeleted) {
      retire(m, entry);
    } else if (startQuestions && !entry.hasQuestions && isWorthAsking(entry)) {
      startEnumeration(m, entry);
    }
  }
  // Erased only after the loop, when retire has stopped the questions that live inside the entry
  // and emptied its list.
  searchList().remove_if([](const SearchDomainEntry& entry) { return entry.isToBeDeleted; });
  return StatusOk;
}

// The entries and their questions stay; only the published records go.
void withdrawSearchDomainRecords(mDNS& m) {
  for (SearchDomainEntry& entry : searchList()) {
    while (entry.records) {
      // Each record of the entry is registered.
      mustSucceed(mDNS_Deregister_internal(m, takeFirstRecord(entry), DeregistrationMode::Normal));
    }
  }
}

void FoundDomain(mDNS& m, Question& q, const ResourceRecord* answer, AnswerEvent event) {
  const std::optional<NameView> domain = targetOf(*answer);
  // Records published here are local-only themselves. If one came back as an answer, it would be
  // published a second time.
  if (answer->rrtype != DnsType::PTR || !domain || answer->InterfaceID == InterfaceId::LocalOnly) {
    return;
  }
  auto& entry = *static_cast<SearchDomainEntry*>(q.context);
  // The question is a member of the entry's array, so its address tells its kind.
  const DomainKind* kind = std::ranges::find_if(
      kStartOrder, [&](DomainKind candidate) { return &entry.questions[candidate] == &q; });
  if (kind == std::end(kStartOrder)) return logError("FoundDomain - unknown question");

  const bool isAdd = event != AnswerEvent::Remove;
  logInfo("FoundDomain: %p %s %s Q %##s A %s", answer->InterfaceID, isAdd ? "Add" : "Rmv",
          domainQueryPrefix(*kind), q.qname, *answer);
  // The published name joins the kind's prefix to the local domain, whichever search domain was
  // asked. Answers from several search domains thus gather under one name.
  DomainName name;
  DomainNameFromString(name, domainQueryPrefix(*kind));
  JoinDomainNames(name, kLocalDomain);
  (isAdd ? publish : withdraw)(m, entry, name, *domain);
}

void ReleaseDomainRecordElement(mDNS&, AuthRecord& rr, Status status) {
  // The context is the element that contains the record, so this frees both. With another status
  // the record is still in use.
  if (status == StatusMemoryFree) delete static_cast<DomainRecordElement*>(rr.context);
}

}  // namespace mdns
