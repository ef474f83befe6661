/*
 * Takes records out of the responder, either at once or after goodbyes. A record in use first
 * passes its place to a waiting duplicate or, on a conflict, marks its duplicates so that they
 * follow it out. Then a record that owes goodbyes stays listed with a TTL of 0 and a send
 * schedule, while any other is unlinked and given to its callback. CompleteDeregistration sends a
 * record through the same path a second time with its goodbye flags cleared, so that it ends in
 * the callback.
 */
#include "mdns/core/deregistration.h"

#include <utility>

#include "mdns/core/delivery.h"
#include "mdns/core/lock.h"
#include "mdns/core/registration.h"
#include "mdns/core/sleep.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/tcp.h"

namespace mdns {
namespace {

constexpr uint8_t kGoodbyeCount = 3;
constexpr uint8_t kWakeUpCount = 18;
constexpr Ticks kGoodbyeInterval = seconds(2);

// In ProbeCount: this duplicate shares its twin's conflict.
constexpr uint8_t kLostConflict = 0xFF;

// The mark stands in for a reference to rr, whose owner may free it in the callback before the
// duplicates are dealt with.
void markDuplicates(const mDNS& m, const AuthRecord& rr) {
  for (AuthRecord& duplicate : each(m.DuplicateList)) {
    if (areLocalDuplicates(duplicate, rr)) duplicate.ProbeCount = kLostConflict;
  }
}

void deregisterMarkedDuplicates(mDNS& m) {
  const auto isMarked = [](const AuthRecord& rr) { return rr.ProbeCount == kLostConflict; };
  // The search starts again from the head each time, because a callback may have changed the list.
  // With two marked duplicates, withdrawing the first comes back here and takes the second, and
  // the outer loop then finds none.
  while (AuthRecord* duplicate = findIn(m.DuplicateList, isMarked)) {
    // A proxied record stays in the list, and must not be found again.
    duplicate->ProbeCount = 0;
    // It was found in DuplicateList.
    mustSucceed(mDNS_Deregister_internal(m, *duplicate, DeregistrationMode::Conflict));
  }
}

void handOverToDuplicate(mDNS& m, AuthRecord& rr) {
  AuthRecord* heir = findIn(m.DuplicateList,
                            [&](const AuthRecord& other) { return areLocalDuplicates(other, rr); });
  if (!heir) return;
  removeFrom(m.DuplicateList, *heir);
  // A walk that stands on the heir must step on before heir->next is rewritten to lead into
  // another list.
  movePast(m.CurrentRecord, *heir);
  if (!heir->isLocalOnly()) {
    // A, rr, B becomes A, rr, heir, B, so the heir keeps the place when rr is unlinked.
    heir->next = std::exchange(rr.next, heir);
  } else if (!InsertAuthRecord(m.AuthTable, *heir)) {
    logError("mDNS_Deregister_internal: ERROR!! cannot insert %s", heir->resrec);
  }
  heir->resrec.RecordType = rr.kind();
  // Copies just the RecordSchedule base, so the heir goes on from where rr was in its schedule.
  static_cast<RecordSchedule&>(*heir) = rr;
  // A goodbye from a shared rr would withdraw data that the heir still publishes.
  rr.needsGoodbye = rr.answeredLocalQuestion = false;
}

// The kind and the flag are set before the zone is asked, since rr may end inside that call.
void withdrawFromZone(mDNS& m, AuthRecord& rr) {
  dropConnection(rr.tcp);
  rr.resrec.RecordType = RecordKindDeregistering;
  m.LocalRemovalsPending = true;
  // The zone's deregistration refuses no record: one that the zone does not know yet ends at once.
  mustSucceed(uDNS_DeregisterRecord(m, rr));
}

bool owesGoodbyes(const AuthRecord& rr) {
  return rr.isProxied() ||
         (rr.kind() == RecordKindShared && (rr.needsGoodbye || rr.answeredLocalQuestion));
}

void scheduleGoodbyes(mDNS& m, AuthRecord& rr, DeregistrationMode mode) {
  rr.resrec.RecordType = RecordKindDeregistering;
  rr.resrec.ttl = 0;
  rr.announceCount = mode == DeregistrationMode::Rapid ? 1 : kGoodbyeCount;
  // This comes after the choice by mode, so a proxied record gets its own count even in Rapid
  // mode.
  if (rr.isProxied()) rr.announceCount = kWakeUpCount;
  rr.interval = kGoodbyeInterval;
  // Dated back by one interval, so that the first goodbye is due now and not in two seconds.
  rr.lastSendTime = m.timenow - kGoodbyeInterval;
  m.LocalRemovalsPending = true;
  pullForward(m.NextResponseTime, m.timenow + TicksPerSecond / 10);
}

void unlink(mDNS& m, AuthRecord& rr) {
  if (removeFrom(m.DuplicateList, rr) || removeFrom(m.RecordList, rr)) {
    movePast(m.NewLocalRecordList, rr);
  } else if (AuthGroup* group = RemoveAuthRecord(m.AuthTable, rr)) {
    movePast(group->firstNewRecord, rr);
  }
  // The cursors are moved while rr.next still leads on, so it is cleared after them.
  movePast(m.CurrentRecord, rr);
  rr.next = nullptr;
  rr.resrec.RecordType = RecordKindUnregistered;
}

void giveBack(mDNS& m, AuthRecord& rr, Status status) {
  if (rr.newData) InstallPendingRData(m, rr);
  if (status == StatusNameConflict) {
    CountProbeFailure(m, rr);
  } else {
    logInfo("mDNS_Deregister_internal: StatusMemoryFree for %s", rr.resrec);
  }
  const CallbackBracket bracket(m, "mDNS_Deregister_internal");
  // The owner may free or reuse rr in the callback, so nothing may touch rr after it.
  if (rr.callback) rr.callback(m, rr, status);
}

void withdraw(mDNS& m, AuthRecord& rr, DeregistrationMode mode) {
  if (rr.isUnicast()) {
    if (rr.needsGoodbye) return withdrawFromZone(m, rr);
    stopZoneActivity(m, rr);
  }
  if (rr.kind() == RecordKindUnregistered) {
    logError("mDNS_Deregister_internal: %s already marked RecordKindUnregistered", rr.resrec);
  }

  const bool isConflict = mode == DeregistrationMode::Conflict;
  if (owesGoodbyes(rr)) {
    scheduleGoodbyes(m, rr, mode);
  } else {
    unlink(m, rr);
    giveBack(m, rr, isConflict ? StatusNameConflict : StatusMemoryFree);
    if (isConflict) deregisterMarkedDuplicates(m);
  }
  RecomputeSleepPermission(m);
}

}  // namespace

Status mDNS_Deregister_internal(mDNS& m, AuthRecord& rr, DeregistrationMode mode) {
  const NameView name = rr.resrec.name;
  // A local-only record whose name has no group in the table cannot be registered, and that counts
  // as success.
  if (rr.isLocalOnly() && !FindAuthGroup(m.AuthTable, DomainNameHash(name), name)) return StatusOk;

  const bool isInUse =
      rr.isLocalOnly() ? AuthRecordIsInTable(m.AuthTable, rr) : isListed(m.RecordList, rr);
  if (!isInUse && !isListed(m.DuplicateList, rr)) {
    if (mode != DeregistrationMode::Repeat) {
      logError("mDNS_Deregister_internal: Record %p not found in list %s", &rr, rr.resrec);
    }
    return StatusBadReference;
  }
  if (rr.kind() == RecordKindDeregistering) {
    logError("mDNS_Deregister_internal: %s already marked RecordKindDeregistering", rr.resrec);
    return StatusBadReference;
  }

  if (!isInUse) {
    // The twin in use still publishes the same data, so a duplicate leaves without a goodbye.
    rr.needsGoodbye = false;
  } else if (mode == DeregistrationMode::Conflict) {
    markDuplicates(m, rr);
  } else {
    handOverToDuplicate(m, rr);
  }
  withdraw(m, rr, mode);
  return StatusOk;
}

Status mDNS_Deregister(mDNS& m, AuthRecord& rr) {
  const ResponderLock lock(m, "mDNS_Deregister");
  return mDNS_Deregister_internal(m, rr, DeregistrationMode::Normal);
}

void CompleteDeregistration(mDNS& m, AuthRecord& rr) {
  // A record still marked as deregistering would be refused by mDNS_Deregister_internal.
  rr.resrec.RecordType = RecordKindShared;
  rr.needsGoodbye = false;
  rr.owner.hostAddress = {};
  if (rr.answeredLocalQuestion) {
    AnswerAllLocalQuestionsWithLocalAuthRecord(m, rr, AnswerEvent::Remove);
    rr.answeredLocalQuestion = false;
  }
  // A record that is in no list any more has nothing left to withdraw.
  static_cast<void>(mDNS_Deregister_internal(m, rr, DeregistrationMode::Normal));
}

}  // namespace mdns
