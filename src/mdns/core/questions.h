// Starting, scheduling and stopping questions. The lock must be held, except for the three
// operations that say that they take it.
#pragma once

#include <cstdint>

#include "mdns/core/question.h"
#include "mdns/status.h"

namespace mdns {

// A question that is refused is in no list. Nothing is delivered during the start.
Status mDNS_StartQuery_internal(mDNS& m, Question& q);

// A duplicate of the question, if there is one, carries on in its place.
Status mDNS_StopQuery_internal(mDNS& m, Question& q);

Status mDNS_StartServiceBrowse_internal(mDNS& m, Question& q, NameView type, NameView domain,
                                        InterfaceId id, bool forceMulticast,
                                        QuestionCallback callback, void* context);

// The domains that a domain recommends (RFC 6763, section 11).
enum DomainKind : uint32_t {
  mDNS_DomainTypeBrowse,
  mDNS_DomainTypeBrowseDefault,
  mDNS_DomainTypeBrowseAutomatic,
  mDNS_DomainTypeRegistration,
  mDNS_DomainTypeRegistrationDefault,
};

constexpr size_t kDomainKinds = mDNS_DomainTypeRegistrationDefault + 1;

// Such as "b._dns-sd._udp.".
const char* domainQueryPrefix(DomainKind kind);

// These take the lock.
Status mDNS_StartQuery(mDNS& m, Question& q);
Status mDNS_StopQuery(mDNS& m, Question& q);
Status mDNS_StartDomainQuery(mDNS& m, Question& q, DomainKind kind, std::optional<NameView> domain,
                             InterfaceId id, QuestionCallback callback, void* context);

void SetNextQueryTime(mDNS& m, const Question& q);
void PullQuestionStopTime(mDNS& m, const Question& q);

// The next query is due one `interval` from now, or at once.
void queryAfter(mDNS& m, Question& q, Ticks interval);
void queryNow(mDNS& m, Question& q, Ticks interval);

// For a question that has its one and only answer.
void stopPolling(const mDNS& m, Question& q);

// Begins anew with the question's server.
void StartUnicastQuerying(mDNS& m, Question& q, bool scheduleNow);

Question* EarlierIdenticalQuestion(const mDNS& m, const Question& q);
void UpdateQuestionDuplicates(mDNS& m, Question& leaving);

// Another active question that the record answers, for when `leaving` no longer keeps it fresh.
Question* otherQuestionFor(const mDNS& m, const ResourceRecord& rr, const Question& leaving);

bool QuestionHasLocalAnswers(const mDNS& m, const Question& q);
uint32_t GetTimeoutForMcastQuestion(const mDNS& m, const Question& q);

// Never zero, and not in use unless ten draws in a row are.
uint16_t FreshMessageID(const mDNS& m);

}  // namespace mdns
