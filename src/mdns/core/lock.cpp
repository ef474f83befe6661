/*
 * Counts nested locks and callbacks, and fixes one time for each outermost operation. The lock may
 * be taken when mDNS_busy equals mDNS_reentrancy, and is held when it is one greater. Taking it
 * gives 1 and 0, a CallbackBracket 1 and 1, and a lock inside the callback 2 and 1, and all unwind
 * in reverse. The last unlock works out NextEventTime. Wrong nesting is logged, and the work goes
 * on.
 */
#include "mdns/core/lock.h"

#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/wall_clock.h"

namespace mdns {
namespace {

void checkDepths(const mDNS& m, const char* caller, const char* complaint) {
  if (m.mDNS_busy == m.mDNS_reentrancy) return;
  logError("%s: %smDNS_busy (%ld) != mDNS_reentrancy (%ld)", caller, complaint, m.mDNS_busy,
           m.mDNS_reentrancy);
}

Time correctedTime(const mDNS& m) { return (mDNSPlatformRawTime() + m.TimeCorrection).nonZero(); }

bool hasWorkWaiting(const mDNS& m) {
  // A unique record that is still being probed is not ready for local answers, so it does not
  // count as work.
  const auto isPastProbing = [](const AuthRecord& rr) { return rr.kind() != RecordKindUnique; };
  return (m.NewQuestionList && !m.NewQuestionList->answerDelay.isSet()) || m.NewLocalQuestionList ||
         findIn(m.NewLocalRecordList, isPastProbing) || m.LocalRecordsPending ||
         isSet(m.ProxyListChanged) || m.LocalRemovalsPending;
}

Time nextEventTime(const mDNS& m) {
  if (m.PlatformStatus != StatusOk) return m.timenow.farFuture();
  if (hasWorkWaiting(m)) return m.timenow;

  // A new question without a delay was caught above, so the one at the head has its answerDelay
  // set.
  Time next = m.NewQuestionList ? m.NewQuestionList->answerDelay : m.timenow.farFuture();
  for (const Time time : {m.NextUnicastTime, m.NextNATTime, m.NextCacheSweep, m.NextProxyPurgeTime,
                          m.NextQuestionStopTime}) {
    pullForward(next, time);
  }
  // Unset times are zero and must be kept out, or they would be taken for real ones.
  if (m.NextTargetUpdate.isSet()) pullForward(next, m.NextTargetUpdate);

  if (m.SleepDelayUntil.isSet()) {
    pullForward(next, m.SleepDelayUntil);
  } else if (m.SleepDeadline.isSet()) {
    pullForward(next, m.NextProxyRetryTime);
  }
  // While sending is held back, a due query, probe or response could do nothing but wake the
  // responder too early.
  if (m.SuppressSending.isSet()) {
    pullForward(next, m.SuppressSending);
  } else {
    for (const Time time : {m.NextScheduledQuery, m.NextScheduledProbe, m.NextResponseTime}) {
      pullForward(next, time);
    }
  }
  return next;
}

}  // namespace

void mDNS_Lock(mDNS& m, const char* caller) {
  m.Platform->mDNSPlatformEnter(m);
  checkDepths(m, caller, "mDNS_Lock: Locking failure! ");

  // Just the outermost lock reads the clock, so nested calls see the same time.
  if (m.mDNS_busy == 0) {
    if (m.timenow.isSet()) {
      logError("%s: mDNS_Lock: m->timenow already set (%ld/%ld)", caller, m.timenow,
               correctedTime(m));
    }
    m.timenow = correctedTime(m);
  } else if (!m.timenow.isSet()) {
    logError("%s: mDNS_Lock: m->mDNS_busy is %ld but m->timenow not set", caller, m.mDNS_busy);
    m.timenow = correctedTime(m);
  }

  if (m.LastTimeNow > m.timenow) {
    const Ticks lost = m.LastTimeNow - m.timenow;
    // If the last time was 1000 and the clock now gives 940, 60 is added to the correction and the
    // time stays at 1000. The sum is unsigned because signed overflow is undefined.
    m.TimeCorrection = Ticks(uint32_t(m.TimeCorrection) + uint32_t(lost));
    logError(
        "%s: mDNSPlatformRawTime went backwards by %ld ticks; setting correction factor to %ld",
        caller, lost, m.TimeCorrection);
    m.timenow = m.LastTimeNow;
  }
  m.LastTimeNow = m.timenow;
  ++m.mDNS_busy;
}

void mDNS_Unlock(mDNS& m, const char* caller) {
  --m.mDNS_busy;
  checkDepths(m, caller, "mDNS_Unlock: Locking failure! ");
  if (m.mDNS_busy == 0) {
    // This needs timenow, so it comes before timenow is cleared.
    m.NextEventTime = nextEventTime(m);
    if (!m.timenow.isSet()) logError("%s: mDNS_Unlock: ERROR! m->timenow aready zero", caller);
    m.timenow = {};
  }
  m.Platform->mDNSPlatformLeave(m);
}

CallbackBracket::CallbackBracket(mDNS& m, const char* caller) : m_(m), caller_(caller) {
  // Raising the count first makes the two equal, which lets the callback take the lock.
  ++m.mDNS_reentrancy;
  checkDepths(m, caller, "Locking Failure! ");
}

CallbackBracket::~CallbackBracket() {
  // Checked before the count drops, so a lock that the callback left held shows up here.
  checkDepths(m_, caller_, "Unlocking Failure! ");
  --m_.mDNS_reentrancy;
}

void checkLockHeld(const mDNS& m, const char* caller) {
  if (m.mDNS_busy == m.mDNS_reentrancy + 1) return;
  logError("%s: Lock not held! mDNS_busy (%ld) mDNS_reentrancy (%ld)", caller, m.mDNS_busy,
           m.mDNS_reentrancy);
}

void checkLockFree(const mDNS& m, const char* caller) { checkDepths(m, caller, ""); }

}  // namespace mdns
