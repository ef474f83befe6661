#include "mdns/core/response_list.h"

#include <algorithm>
#include <utility>

#include "mdns/core/message_io.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/wire/message_writer.h"

namespace mdns {
namespace {

// A legacy querier will not hear of changes.
constexpr uint32_t kLongestLegacyTtl = 10;
constexpr uint32_t kLongestTtl = 0x70000000;

bool isValidOn(const AuthRecord& rr, InterfaceId id) {
  return rr.isValidAnswer() && covers(rr.resrec.InterfaceID, id);
}

void addAddresses(mDNS& m, ResponseList& list, AuthRecord& anchor, InterfaceId id,
                  uint32_t hostHash, NameView host) {
  for (AuthRecord& rr : each(m.RecordList)) {
    if (isAddressType(rr.resrec.rrtype) && hasName(rr.resrec, hostHash, host) &&
        isValidOn(rr, id)) {
      LinkIntoResponseList(list, rr, &anchor);
    }
  }
}

void addAdditionalsOf(mDNS& m, ResponseList& list, AuthRecord& rr, InterfaceId id) {
  for (AuthRecord* additional : rr.additionals) {
    if (additional && isValidOn(*additional, id)) LinkIntoResponseList(list, *additional, &rr);
  }
  const ResourceRecord& resrec = rr.resrec;
  const NameView target = targetOf(resrec).value_or(kRootDomain);
  AuthRecord& deviceInfo = m.DeviceInfoRecord;
  if (resrec.rrtype == DnsType::SRV) {
    addAddresses(m, list, rr, id, resrec.dataHash, target);
  } else if (isAddressType(resrec.rrtype)) {
    addAddresses(m, list, rr, id, resrec.nameHash, resrec.name);
  } else if (resrec.rrtype == DnsType::PTR && isValidOn(deviceInfo, id) &&
             DomainLabelsEqual(target.label(), deviceInfo.resrec.name.label())) {
    LinkIntoResponseList(list, deviceInfo, &rr);
  }
}

bool repeatQuestions(const ReceivedMessage& query, InterfaceId id, DNSMessage& response,
                     const ResponseList& list) {
  bool fits = true;
  const bool isRead = readQuestions(query, id, [&](const Question& q, size_t end) {
    const auto answersIt = [&](const AuthRecord* rr) {
      return rr->answerTo == AnswerTo::Legacy && rr->legacyQuestionEnd == end;
    };
    if (std::ranges::any_of(list, answersIt)) {
      fits &= putQuestion(response, q.qname, q.qtype, q.qclass);
    }
  });
  if (!isRead || !fits) return false;
  if (response.header.questions == 0) logError("GenerateUnicastResponse: ERROR! Why no questions?");
  return response.header.questions > 0;
}

}  // namespace

void LinkIntoResponseList(ResponseList& list, AuthRecord& rr, AuthRecord* anchor) {
  if (std::exchange(rr.inResponseList, true)) return;
  list.push_back(&rr);
  rr.additionalTo = anchor && anchor->additionalTo ? anchor->additionalTo : anchor;
}

void AppendAdditionalRecords(mDNS& m, ResponseList& list, InterfaceId id) {
  // By index, since the list grows meanwhile.
  for (size_t i = 0; i < list.size(); ++i) addAdditionalsOf(m, list, *list[i], id);
}

bool GenerateUnicastResponse(const ReceivedMessage& query, InterfaceId id, bool isLegacy,
                             DNSMessage& response, const ResponseList& list) {
  InitDNSMessageHeader(response, query.header.id, kFlagResponse | kFlagAuthoritative);
  if (isLegacy && !repeatQuestions(query, id, response, list)) return false;

  const auto put = [&](uint16_t& count, const ResourceRecord& rr) {
    const uint32_t ttl = std::min(rr.ttl, isLegacy ? kLongestLegacyTtl : kLongestTtl);
    return PutResourceRecordTTLWithLimit(response, count, rr, ttl);
  };
  MessageHeader& header = response.header;
  for (const AuthRecord* rr : list) {
    if (rr->answerTo != AnswerTo::Nobody && !put(header.answers, rr->resrec)) {
      header.flags |= kFlagTruncated;
    }
  }
  for (const AuthRecord* rr : list) {
    if (rr->answerTo == AnswerTo::Nobody && rr->additionalTo) put(header.additionals, rr->resrec);
  }
  return true;
}

}  // namespace mdns
