#include "mdns/core/suppression.h"

#include <algorithm>
#include <vector>

#include "mdns/core/delivery.h"
#include "mdns/core/questions.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"

namespace mdns {
namespace {

bool isRoutable(const mDNS& m, const IpAddress& address) {
  constexpr IPv4Address kLoopbackV4 = {127, 0, 0, 1};
  constexpr IPv6Address kLoopbackV6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (address.isLinkLocal()) return false;
  if (address.isV4()) return address.v4() != kLoopbackV4;
  return address.bytes != kLoopbackV6 && std::ranges::count(m.tunnelAddresses, address.bytes) == 0;
}

// False when a callback has stopped the question.
bool takeBackAnswers(mDNS& m, Question& q) {
  if (q.SuppressQuery) {
    // A suppressed question would not be told.
    q.SuppressQuery = false;
    if (!CacheRecordRmvEventsForQuestion(m, q)) return false;
    q.SuppressQuery = true;
  }
  return LocalRecordRmvEventsForQuestion(m, q);
}

}  // namespace

bool ShouldSuppressQuery(mDNS& m, NameView name, DnsType type, InterfaceId id) {
  if (!isAddressType(type) || (id != InterfaceId::Unicast && IsLocalDomainName(name))) return false;
  const CredentialEntry* credentials = GetAuthInfoForName_internal(m, name);
  if (isPrivate(credentials) && !credentials->deletionTime.isSet()) return false;

  const AddressType wanted = type == DnsType::A ? AddressType::IPv4 : AddressType::IPv6;
  if (staysOnHost(id) || id == InterfaceId::Unicast) id = InterfaceId::Any;
  for (const NetworkInterfaceInfo& intf : each(m.InterfaceList)) {
    if (intf.Address.type == wanted && covers(id, intf.InterfaceID) &&
        isRoutable(m, intf.Address)) {
      return false;
    }
  }
  logInfo(
      "ShouldSuppressQuery: Query suppressed for %##s, qtype %s, because no matching interface "
      "found",
      name, type);
  return true;
}

void CheckSuppressUnusableQuestions(mDNS& m) {
  if (const Question* q = m.RestartQuestion) {
    logError("CheckSuppressUnusableQuestions: ERROR!! m->RestartQuestion already set: %##s (%s)",
             q->qname, q->qtype);
  }
  std::vector<Question*> stopped;
  m.RestartQuestion = m.QuestionList;
  while (Question* q = m.RestartQuestion) {
    m.RestartQuestion = q->next;
    if (!q->isUnicast() || !q->SuppressUnusable ||
        q->SuppressQuery == ShouldSuppressQuery(m, q->qname, q->qtype, q->InterfaceID)) {
      continue;
    }
    q->SuppressQuery = !q->SuppressQuery;
    if (takeBackAnswers(m, *q)) {
      // It outlived the removal of its answers, so it is still in QuestionList.
      mustSucceed(mDNS_StopQuery_internal(m, *q));
      stopped.push_back(q);
    } else {
      logInfo("CheckSuppressUnusableQuestions: Question deleted while delivering RMV events");
    }
  }
  // They start again as they were, which nothing refuses: each is out of its list again, its name
  // was taken before, and the responder has its cache.
  for (auto q = stopped.rbegin(); q != stopped.rend(); ++q) {
    mustSucceed(mDNS_StartQuery_internal(m, **q));
  }
}

}  // namespace mdns
