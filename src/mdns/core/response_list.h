// The records that go into the response to one query, each marked with its reason.
#pragma once

#include <vector>

#include "mdns/core/auth_record.h"
#include "mdns/wire/message.h"

namespace mdns {

using ResponseList = std::vector<AuthRecord*>;

inline bool isToBeSent(const AuthRecord& rr) {
  return rr.answerTo != AnswerTo::Nobody || rr.additionalTo;
}

inline void unmark(AuthRecord& rr) {
  rr.answerTo = AnswerTo::Nobody;
  rr.additionalTo = nullptr;
}

inline void leaveResponseList(AuthRecord& rr) {
  unmark(rr);
  rr.inResponseList = false;
}

// Adds the record unless it is there; as an additional if there is an `anchor` that calls for it.
void LinkIntoResponseList(ResponseList& list, AuthRecord& rr, AuthRecord* anchor);

// Adds what the querier is likely to ask for next (RFC 6763, section 12).
void AppendAdditionalRecords(mDNS& m, ResponseList& list, InterfaceId id);

// A legacy reply repeats its questions and has short TTLs. False when there is nothing to send.
bool GenerateUnicastResponse(const ReceivedMessage& query, InterfaceId id, bool isLegacy,
                             DNSMessage& response, const ResponseList& list);

}  // namespace mdns
