/*
 * Chooses the DNS server for a question and moves the question on when that server fails.
 * SelectValidServers first collects the best matching servers as a set of bits, and
 * GetServerForQuestion then takes them out one by one, the least penalised first. The bits are
 * positions in the server list, so a set has meaning only while that list and its marks stay the
 * same. A change of server also has to bring the cache along, because cached records carry the
 * server that they came from.
 */
#include "mdns/unicast/servers.h"

#include <algorithm>
#include <utility>

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/lock.h"
#include "mdns/core/questions.h"
#include "mdns/core/state.h"
#include "mdns/log.h"

namespace mdns {
namespace {

constexpr Ticks kPenalty = seconds(60);
constexpr uint32_t kDefaultTimeout = 30;
// Less than the 0 labels of the root domain, so that a server for all names still counts as a
// match.
constexpr int kNoMatch = -1;

// Visits the servers that have a place in a valid set, each with its bit.
void forEachNumbered(mDNS& m, auto visit) {
  // Skipped servers use up no bit: if the second of three is to be deleted, the others get 1 and
  // 2. Code that fills or reads a valid set must number the servers here, or the bits would mean
  // different servers.
  uint64_t bit = 1;
  for (DNSServer& server : m.ServerList) {
    if (server.isToBeDeleted || (server.isScoped && !isSet(server.InterfaceID))) continue;
    visit(server, bit);
    // After the 64th server the bit is shifted out and becomes zero, which ends the walk.
    if ((bit <<= 1) == 0) break;
  }
}

bool serves(const DNSServer& server, InterfaceId id) {
  // A question without an interface gets the unscoped servers. One with an interface gets just the
  // servers on that interface, whether scoped or not.
  return (!server.isScoped && !isSet(id)) || server.InterfaceID == id;
}

// The more labels, the better.
int matchOf(NameView name, const DNSServer& server) {
  return endsIn(name, server.domain) ? CountDomainLabels(server.domain) : kNoMatch;
}

InterfaceId scopeOf(InterfaceId id) {
  return id == InterfaceId::Unicast || id == InterfaceId::LocalOnly ? InterfaceId::Any : id;
}

std::string choiceText(const mDNS& m, const DNSServer* server, InterfaceId id) {
  const std::string scope = formatText("(Scope %s:%p)", {interfaceNameOf(m, id), id});
  if (!server) return "no DNS server " + scope;
  const Ticks penalty = server->penaltyTime.isSet() ? server->penaltyTime - m.timenow : 0;
  return formatText("DNS server %#a:%d (Penalty Time Left %d) %s",
                    {server->address, server->port, penalty, scope});
}

bool hasAnswerFrom(const mDNS& m, Question& q, DNSServer* server) {
  // The match depends on the question's server, so the question borrows the new one for the search
  // and gets its own back afterwards.
  DNSServer* own = std::exchange(q.server, server);
  const CacheRecord* found = findIn(cachedFor(m, q).first, [&](const CacheRecord& cr) {
    return SameNameRecordAnswersQuestion(cr.resrec, q);
  });
  q.server = own;
  if (found) {
    logInfo("CacheRecordResetDNSServer: Found cache record %##s for new DNSServer address: %#a",
            found->resrec.name, addressOf(server));
  }
  return found;
}

void flushOldAnswer(mDNS& m, CacheRecord& cr, const Question& q, const DNSServer* server,
                    bool isNew) {
  logInfo("CacheRecordResetDNSServer: Flushing Resourcerecord %##s, before:%#a, after:%#a",
          cr.resrec.name, addressOf(cr.resrec.server), addressOf(server));
  mDNS_PurgeCacheResourceRecord(m, cr);
  // A new question has had no answers from the cache yet, so a record of its should not be active
  // for a question. If one is, it is detached.
  if (!isNew || !cr.CRActiveQuestion) return;
  logError(
      "CacheRecordResetDNSServer: ERROR!!: CRActiveQuestion %p set, current question %p, name %##s",
      cr.CRActiveQuestion, &q, q.qname);
  setActiveQuestion(m, cr, nullptr);
}

void requestAddEvents(Question& q, bool isNew) {
  // A new question has nothing to be delivered again, and a suppressed one is to get no answers.
  if (isNew || q.isSuppressed()) {
    return logInfo(
        "CacheRecordResetDNSServer: deliverAddEvents not set for %squestion %p %##s (%s)",
        isNew ? "" : "suppressed ", &q, q.qname, q.qtype);
  }
  // The walk starts at the question itself, as its duplicates stand behind it in the list.
  for (Question& other : each(&q)) {
    if (&other != &q && other.duplicateOf != &q) continue;
    logInfo("CacheRecordResetDNSServer: deliverAddEvents set for %p %##s (%s)", &other, other.qname,
            other.qtype);
    other.deliverAddEvents = true;
  }
}

void penalize(const mDNS& m, const Question& q, DNSServer& server) {
  logInfo(
      "PenalizeDNSServer: Penalizing DNS server %#a:%d question (%##s) for question %p %##s (%s) "
      "SuppressUnusable %d",
      server.address, server.port, server.domain, &q, q.qname, q.qtype, q.SuppressUnusable);
  logInfo("PenalizeDNSServer: Strict Unicast Ordering is %s",
          strictUnicastOrdering ? "TRUE" : "FALSE");
  if (strictUnicastOrdering) return;

  // Servers that are otherwise sound often fail reverse lookups and browses.
  if (q.qtype == DnsType::PTR) return logInfo("PenalizeDNSServer: Not Penalizing PTR question");
  logInfo("PenalizeDNSServer: Penalizing question type %d", q.qtype);
  // Zero means that no penalty is set, so a sum that happens to wrap to zero must be moved off it.
  server.penaltyTime = (m.timenow + kPenalty).nonZero();
}

}  // namespace

uint32_t SelectValidServers(mDNS& m, Question& q) {
  const InterfaceId id = q.InterfaceID == InterfaceId::Unicast ? InterfaceId::Any : q.InterfaceID;
  int best = 0;
  uint32_t timeout = 0;
  q.validServers = 0;
  // A better match empties the set and the time gathered so far, and an equal one adds to both.
  // Take a server for the root with 5 seconds, then two for "corp.example.com" with 5 and 10. For
  // a host in that domain the set goes from 1 to 2 to 6, and the time ends at 15 seconds.
  forEachNumbered(m, [&](const DNSServer& server, uint64_t bit) {
    const int match = serves(server, id) ? matchOf(q.qname, server) : kNoMatch;
    if (match < best) return;
    if (match > best) q.validServers = timeout = 0;
    best = match;
    q.validServers |= bit;
    timeout += server.timeout;
  });
  q.silentServers = 0;
  // Covers both an empty set and servers that state no timeout.
  return timeout ? timeout : kDefaultTimeout;
}

Ticks PenaltyTimeForServer(const mDNS& m, DNSServer& server) {
  const Ticks left = server.penaltyTime.isSet() ? server.penaltyTime - m.timenow : 0;
  if (left >= 0) return left;
  logInfo(
      "PenaltyTimeForServer: PenaltyTime negative %d, (server penaltyTime %d, timenow %d) "
      "resetting the penalty",
      left, server.penaltyTime, m.timenow);
  // An old time must not stay, as it would seem to lie ahead again once the clock has wrapped.
  server.penaltyTime = {};
  return 0;
}

ServerChoice BestServerFor(mDNS& m, std::optional<NameView> name, InterfaceId id, uint64_t valid) {
  ServerChoice choice;
  int bestMatch = kNoMatch;
  // One tick more than a full penalty, so that a server penalised just now can still be chosen if
  // there is no better.
  Ticks bestPenalty = kPenalty + 1;
  forEachNumbered(m, [&](DNSServer& server, uint64_t bit) {
    if (!(valid & bit)) return;
    const Ticks penalty = PenaltyTimeForServer(m, server);
    // Without a name the match always equals the best one, which leaves the decision to the
    // penalty. The valid set must then already be limited to the best matches.
    const int match = name ? matchOf(*name, server) : bestMatch;
    if (!serves(server, id) || (name && match == kNoMatch)) return;
    // On a tie the earlier server stays. With equal matches and penalties of 20, 0 and 0 seconds,
    // the second server is chosen.
    if (match < bestMatch || (match == bestMatch && penalty >= bestPenalty)) return;
    choice = {&server, bit};
    bestMatch = match;
    bestPenalty = penalty;
  });
  return choice;
}

DNSServer* GetServerForName(mDNS& m, NameView name, InterfaceId id) {
  DNSServer* server = BestServerFor(m, name, scopeOf(id), UINT64_MAX).server;
  logInfo("GetServerForName: %s found for name %##s", choiceText(m, server, scopeOf(id)), name);
  return server;
}

DNSServer* GetServerForQuestion(mDNS& m, Question& q) {
  const InterfaceId id = scopeOf(q.InterfaceID);
  const ServerChoice choice = BestServerFor(m, {}, id, q.validServers);
  // With no server left the bit is zero and the set stays as it is. A set of 6 gives two servers,
  // then null.
  q.validServers &= ~choice.bit;
  logInfo("GetServerForQuestion: %p %s found for name %##s (%s)", &q,
          choiceText(m, choice.server, id), q.qname, q.qtype);
  return choice.server;
}

void DNSServerChangeForQuestion(mDNS& m, Question& q, DNSServer* server) {
  // A late reply of the old server must not be taken for the new one's.
  q.targetQueryId = FreshMessageID(m);
  if (q.duplicateOf) {
    logError("DNSServerChangeForQuestion: ERROR: Called for duplicate question %##s", q.qname);
  } else {
    // This must come before the question gets its new server. The cached records are found by the
    // old one, and would no longer match afterwards.
    CacheRecordResetDNSServer(m, q, server);
  }
  q.server = server;
  shareServerWithDuplicates(q);
}

void shareServerWithDuplicates(Question& q) {
  // Duplicates stand behind their question in the list. They take over the remaining set too, so
  // that they agree on which servers are left to try.
  for (Question& other : each(q.next)) {
    if (other.duplicateOf != &q) continue;
    other.validServers = q.validServers;
    other.server = q.server;
  }
}

void CacheRecordResetDNSServer(mDNS& m, Question& q, DNSServer* server) {
  // If the cache holds nothing from the new server, the old records are simply relabelled and go
  // on answering. If it does, the old ones are purged and the new ones delivered in their place.
  // For a new question the purged records also keep their old server, since it was never given
  // them.
  const bool isNew = isListed(m.NewQuestionList, q);
  const bool hasNewAnswers = hasAnswerFrom(m, q, server);
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (!SameNameRecordAnswersQuestion(cr.resrec, q)) continue;
    if (hasNewAnswers) flushOldAnswer(m, cr, q, server, isNew);

    // A record that was delivered must still answer the question, or its removal would not be.
    if (hasNewAnswers && isNew) continue;
    logInfo(
        "CacheRecordResetDNSServer: resetting cache record %##s DNSServer address before:%#a, "
        "after:%#a, CRActiveQuestion %p",
        cr.resrec.name, addressOf(cr.resrec.server), addressOf(server), cr.CRActiveQuestion);
    cr.resrec.server = server;
  }
  if (hasNewAnswers) requestAddEvents(q, isNew);
}

void PenalizeDNSServer(mDNS& m, Question& q) {
  checkLockHeld(m, "PenalizeDNSServer");
  // The server is null when the question had already run out of servers.
  if (q.server) {
    penalize(m, q, *q.server);
  } else {
    logError("PenalizeDNSServer: ERROR!! Null DNS server for %##s (%s) %d", q.qname, q.qtype,
             q.unansweredQueries);
  }

  // The failed server left the valid set when it was chosen, so this gives one that the question
  // has not tried in this round.
  DNSServer* next = GetServerForQuestion(m, q);
  // In particular, both are null when there was no server and none is left. The question then goes
  // dormant instead of being sent nowhere.
  if (next == q.server) {
    logError("PenalizeDNSServer: ERROR!! GetServerForQuestion returned the same server %s",
             next ? formatText("%#a:%d", {next->address, next->port}) : "NULL");
    q.ThisQInterval = kDormant;
    return;
  }
  DNSServerChangeForQuestion(m, q, next);
  if (next) {
    logInfo("PenalizeDNSServer: Server for %##s (%s) changed to %#a:%d (%##s)", q.qname, q.qtype,
            next->address, next->port, next->domain);
    // In the first round the next server is asked without delay. In later rounds the question
    // keeps the interval that it has reached.
    if (q.serverRounds == 0) queryNow(m, q, kInitialQueryInterval);
  } else {
    logInfo("PenalizeDNSServer: Server for %p, %##s (%s) changed to NULL, Interval %d", &q, q.qname,
            q.qtype, q.ThisQInterval);
  }
  // The count belongs to the server that failed, so the next one starts afresh.
  q.unansweredQueries = 0;
}

}  // namespace mdns
