// Each search domain is asked which domains it recommends for browsing and registering (RFC 6763,
// section 11). The answers are published again under "local.", for this host alone.
#pragma once

#include <array>
#include <list>

#include "mdns/core/auth_record.h"
#include "mdns/core/questions.h"

namespace mdns {

// Freed by its record's callback.
struct DomainRecordElement {
  DomainRecordElement* next = nullptr;
  AuthRecord record;
};

struct SearchDomainEntry {
  DomainName domain;
  InterfaceId InterfaceID = InterfaceId::Any;
  bool isToBeDeleted = false;
  bool hasQuestions = false;
  std::array<Question, kDomainKinds> questions;
  DomainRecordElement* records = nullptr;
};

// One for the process. The platform adds the entries.
std::list<SearchDomainEntry>& searchList();

// Reloads the list from the platform. Takes the lock, and always succeeds.
Status uDNS_SetupSearchDomains(mDNS& m, bool startQuestions);

// The lock must be held.
void withdrawSearchDomainRecords(mDNS& m);

void FoundDomain(mDNS& m, Question& q, const ResourceRecord* answer, AnswerEvent event);
void ReleaseDomainRecordElement(mDNS& m, AuthRecord& rr, Status status);

}  // namespace mdns
