/*
 * Moves a record on once the server has answered its update. UpdateResultStatus turns the response
 * code into a Status, and hndlRecordUpdateReply acts on it according to the record's state. It
 * sets the time of the next attempt first, then deals in turn with a finished deregistration,
 * sleep, a data update, a change of target and the registration itself, and several of these end
 * the handling early. A record can have data in use, in flight and queued; the queued data is sent
 * only after the update before it has been answered.
 */
#include "mdns/unicast/update_replies.h"

#include <algorithm>
#include <utility>

#include "mdns/core/deregistration.h"
#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/random.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/service_records.h"
#include "mdns/unicast/tsig.h"
#include "mdns/unicast/zone_lookup.h"

namespace mdns {
namespace {

constexpr uint8_t kMostRefreshes = 5;
constexpr Ticks kShortestRefresh = seconds(300);
constexpr Ticks kLongestRetry = seconds(900);

// An error in the TSIG record is more precise than the response code, so it takes precedence.
// Without one the result is StatusUnknown, which can make noteRejection try again without the
// lease option.
Status signatureErrorOr(mDNS& m, NameView name, const ReceivedMessage& reply, const char* text) {
  if (const Status status = CheckTSIGError(m, reply, name)) return status;
  logError("%s: %##s", text, name);
  return StatusUnknown;
}

// The server may have moved by the time of the next update. Answers the port that was used.
uint16_t forgetServer(mDNS& m, AuthRecord& rr) {
  if (!rr.nta) return 0;
  if (const Question& q = rr.nta->question; q.ThisQInterval != kNotActive) {
    logError(
        "hndlRecordUpdateReply: ResourceRecord %s, zone info question %##s (%s) interval %d not -1",
        rr.resrec, q.qname, q.qtype, q.ThisQInterval);
  }
  // Read before dropZoneLookup deletes the lookup that holds it.
  const uint16_t port = rr.nta->port;
  dropZoneLookup(m, rr.nta);
  return port;
}

// A failure is only logged. The record counts as unregistered either way, so an unwilling server
// cannot hold up its removal.
void finishDeregistration(mDNS& m, AuthRecord& rr, Status status) {
  if (status != StatusOk) {
    logError("ERROR: Deregistration of record %##s type %d failed with error %d", rr.resrec.name,
             rr.resrec.rrtype, status);
  }
  rr.state = regState_Unregistered;
  CompleteDeregistration(m, rr);
}

// The data that was sent becomes the record's own whatever the status. Both slots are emptied
// before the callback runs, and the callback is handed the former data.
void finishDataUpdate(mDNS& m, AuthRecord& rr, Status status) {
  if (status != StatusOk) {
    logError("Update record failed for %##s (err %d)", rr.resrec.name, status);
  }
  rr.state = regState_Registered;
  const SizedStore former = std::exchange(rr.formerData, {});
  const SizedStore sent = std::exchange(rr.dataInFlight, {});
  SetRecordRData(rr.resrec, sent.store, sent.length);
  if (rr.updateCallback) rr.updateCallback(m, rr, former.store, former.length);
}

void finishTargetChange(mDNS& m, AuthRecord& rr) {
  if (rr.resrec.rrtype == DnsType::SRV) return hndlSRVChanged(m, rr);
  logInfo("hndlRecordUpdateReply: Deregistered %##s (%s), state %d", rr.resrec.name,
          rr.resrec.rrtype, rr.state);
  if (rr.state != regState_DeregPending) {
    logError("hndlRecordUpdateReply: ResourceRecord %s not in DeregPending state %d", rr.resrec,
             rr.state);
  }
  rr.targetChanged = false;
  rr.state = regState_NoTarget;
}

void noteRejection(const mDNS& m, AuthRecord& rr, Status status, uint16_t serverPort) {
  logError("hndlRecordUpdateReply: Registration of record %##s type %d failed with error %d",
           rr.resrec.name, rr.resrec.rrtype, status);

  // An ordinary name server may have choked on the lease option.
  if (rr.inPrivateZone || !rr.useLease || status != StatusUnknown ||
      serverPort != kUnicastDnsPort) {
    return;
  }
  logError("hndlRecordUpdateReply: Will retry update of record %##s without lease option",
           rr.resrec.name);
  // With this off, the test above stops a further rejection from leading here again, so the server
  // is not asked over and over without a pause.
  rr.useLease = false;
  scheduleUpdateNow(m, rr);
}

// The record keeps its old data until the reply comes and finishDataUpdate puts the new data in
// place. Emptying queuedData leaves room for another change in the meantime.
void startQueuedUpdate(const mDNS& m, AuthRecord& rr) {
  rr.state = regState_Updating;
  rr.dataInFlight = std::exchange(rr.queuedData, {});
  rr.formerData = {rr.resrec.rdata, rr.resrec.dataLength};
  scheduleUpdateNow(m, rr);
}

// Queued data goes out before the owner is told of a registration. The record then passes from
// Pending through Registered to Updating, and the callback follows when that update has succeeded.
// A refresh that succeeds with nothing queued is not reported.
void advanceRegistration(mDNS& m, AuthRecord& rr, Status status, uint16_t serverPort) {
  const bool wasRefresh = rr.state == regState_Refreshing;
  if (wasRefresh || rr.state == regState_Pending) {
    if (status != StatusOk) return noteRejection(m, rr, status, serverPort);
    rr.state = regState_Registered;
  }
  if (rr.queuedData && rr.state == regState_Registered) return startQueuedUpdate(m, rr);
  if (status != StatusOk || wasRefresh || !rr.callback) return;

  logInfo("hndlRecordUpdateReply: Calling record callback on %##s", rr.resrec.name);
  const CallbackBracket bracket(m, "hndlRecordUpdateReply");
  // The callback may do away with the record, so rr must not be used after this.
  rr.callback(m, rr, status);
}

}  // namespace

Status UpdateResultStatus(mDNS& m, NameView name, const ReceivedMessage& reply) {
  switch (reply.header.responseCode()) {
    case ResponseCode::NoError:
      return StatusOk;
    case ResponseCode::NameExists:
      return StatusNameConflict;
    case ResponseCode::Refused:
      logError("Update %##s refused", name);
      return StatusRefused;
    case ResponseCode::NoSuchRecordSet:
      logError("Reregister refused (NXRRSET): %##s", name);
      return StatusNoSuchRecord;
    case ResponseCode::NotAuthoritative:
      return signatureErrorOr(m, name, reply, "Permission denied (NOAUTH)");
    case ResponseCode::FormatError:
      return signatureErrorOr(m, name, reply, "Format Error");
    default:
      logError("Update %##s failed with rcode %d", name, reply.header.responseCode());
      return StatusUnknown;
  }
}

void hndlRecordUpdateReply(mDNS& m, AuthRecord& rr, Status status, Ticks jitter) {
  checkLockHeld(m, "hndlRecordUpdateReply");
  logInfo("hndlRecordUpdateReply: err %d ID %d state %d %s(%p)", status, rr.updateId, rr.state,
          rr.resrec, &rr);
  rr.lastUpdateError = status;
  // This sets the ordinary wait. It comes before the cases below, so that those which want an
  // update at once can override it.
  SetRecordRetry(m, rr, jitter);
  rr.updateId = 0;
  const uint16_t serverPort = forgetServer(m, rr);

  // A pending deregistration does not prove that the record is going away, since records are also
  // withdrawn through this state when the target changes. The kind tells the two apart.
  const bool wasDeregistration = rr.state == regState_DeregPending;
  if (wasDeregistration && rr.kind() == RecordKindDeregistering) {
    return finishDeregistration(m, rr, status);
  }
  // While the responder is not awake, no update is started and no callback is made. A withdrawn
  // SRV record is just marked as having no target.
  if (m.SleepPhase != SleepState::Awake) {
    if (wasDeregistration && rr.resrec.rrtype == DnsType::SRV) rr.state = regState_NoTarget;
    return;
  }
  // The target may have changed while data was in flight, so the data is settled before the change
  // is acted on.
  if (rr.state == regState_Updating) finishDataUpdate(m, rr, status);
  if (rr.targetChanged) return finishTargetChange(m, rr);
  advanceRegistration(m, rr, status, serverPort);
}

void SetRecordRetry(const mDNS& m, AuthRecord& rr, Ticks jitter) {
  rr.lastSendTime = m.timenow;
  // Without a lease, or after five refreshes, the interval triples within 1 to 900 seconds: 0
  // becomes 1 second, 100 becomes 300 and 400 becomes 900. The product is formed in 64 bits, so it
  // cannot overflow before it is clamped.
  if (!rr.leaseExpiry.isSet() || rr.refreshCount >= kMostRefreshes) {
    rr.leaseExpiry = {};
    rr.interval =
        Ticks(std::clamp<int64_t>(int64_t{rr.interval} * 3, TicksPerSecond, kLongestRetry));
    return logInfo("SetRecordRetry retry in %d ms for %s", rr.interval, rr.resrec);
  }
  ++rr.refreshCount;
  // This is negative if the lease has run out. Such a lease gets the shortest interval, and the
  // conversion to unsigned below sees only positive values.
  const Ticks remaining = rr.leaseExpiry - m.timenow;
  const bool isLongEnough = remaining > kShortestRefresh;
  rr.interval = kShortestRefresh;
  if (isLongEnough) {
    // At 70 to 80 % of what is left.
    if (jitter == 0) jitter = Ticks(mDNSRandomUpTo(uint32_t(remaining / 10)));
    // With 7200 seconds left, 5040 plus a jitter of up to 720 gives at most 5760. With 400 left,
    // 280 plus a jitter of 5 is raised to 300. Dividing first keeps the product from exceeding
    // what is left.
    rr.interval = std::max(remaining / 10 * 7 + jitter, kShortestRefresh);
  }
  logInfo("SetRecordRetry %srefresh in %d of %d for %s", isLongEnough ? "" : "clamping to min ",
          rr.interval / TicksPerSecond, remaining / TicksPerSecond, rr.resrec);
}

}  // namespace mdns
