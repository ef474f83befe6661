/*
 * Judges whether records seen in responses and probes clash with the host's own, and acts on the
 * result. checkForConflicts() sends a matching record of RecordList down one of three paths: an
 * echo of our record, a conflict, or a cache flush to be repaired. A conflict is charged to the
 * master of a chain of dependent records, which probes again or is deregistered.
 * ResolveSimultaneousProbe() instead breaks ties between two probing hosts by comparing class,
 * type and data.
 */
#include "mdns/core/conflicts.h"

#include <algorithm>
#include <compare>
#include <vector>

#include "mdns/core/answer_rules.h"
#include "mdns/core/deregistration.h"
#include "mdns/core/message_io.h"
#include "mdns/core/registration.h"
#include "mdns/core/walk.h"
#include "mdns/must_succeed.h"
#include "mdns/wire/message_writer.h"

namespace mdns {
namespace {

bool sameSignature(const ResourceRecord& a, const ResourceRecord& b) {
  return (covers(a.InterfaceID, b.InterfaceID) || !isSet(b.InterfaceID)) &&
         a.rrclass == b.rrclass && hasName(a, b.nameHash, b.name);
}

// The chain of DependentOn must not loop, for the recursion ends only at a record that depends on
// none.
template <typename Record>
Record& masterOf(Record& rr) {
  return rr.DependentOn ? masterOf<Record>(*rr.DependentOn) : rr;
}

// Names are written out in full, since two hosts may compress the same name differently. The
// buffer is cut to what was written, so that no padding enters the comparison.
std::vector<uint8_t> uncompressedData(const ResourceRecord& rr) {
  std::vector<uint8_t> data(std::max<size_t>(kMaxDataLength, rr.dataLength));
  WireWriter out(data);
  putRecordData(out, rr, Compression::Off);
  data.resize(out.size());
  return data;
}

// The first difference decides. Within one class, an A record of ours (type 1) against an AAAA
// record of theirs (type 28) gives -27, so ours loses whatever the addresses are.
int compareProbes(const AuthRecord& ours, const ResourceRecord& theirs) {
  if (const int order = ours.resrec.rrclass - theirs.rrclass) return order;
  if (const int order = int(ours.resrec.rrtype) - int(theirs.rrtype)) return order;
  return CompareRData(ours, theirs);
}

void answerAtOnce(mDNS& m, AuthRecord& rr, InterfaceId id) {
  // The field holds a single value. If the interface noted there does not cover the new one, the
  // answer is widened to all.
  rr.answerOn = covers(rr.answerOn, id) ? id : InterfaceId::All;
  m.NextResponseTime = m.timenow;
}

// Another host has sent our very record: either it has answered for us, or its TTL is so short
// that caches would drop the record too early.
void noteEcho(mDNS& m, AuthRecord& ours, const ResourceRecord& received, InterfaceId id) {
  // While awake, we send a record with a TTL of 120 again on hearing it with 59, but not with 60.
  // Another host's goodbye for it, with TTL 0, is corrected in the same way.
  if (received.ttl < ours.resrec.ttl / 2 && m.SleepPhase == SleepState::Awake) {
    answerAtOnce(m, ours, id);
  } else if (ours.answerOn == id) {
    // Only an answer due on just this interface is called off, for the echo was not heard on the
    // others.
    ours.answerOn = InterfaceId::Any;
    ours.answerByUnicast = false;
  }
}

void loseName(mDNS& m, AuthRecord& rr) {
  switch (rr.kind()) {
    // An established name is not given up at once. It has to pass probing again, and a new
    // conflict while it is being probed finds it Unique and deregisters it.
    case RecordKindVerified:
      logError("mDNSCoreReceiveResponse: Resetting to Probing: %s", rr.resrec);
      rr.resrec.RecordType = RecordKindUnique;
      // One more than usual, so that the rest of this response does not count against it.
      rr.ProbeCount = kProbeCount + 1;
      rr.announceCount = kAnnounceCount;
      InitializeLastAPTime(m, rr);
      CountProbeFailure(m, rr);
      break;
    case RecordKindUnique:
      logError("mDNSCoreReceiveResponse: ProbeCount %d; will deregister %s", rr.ProbeCount,
               rr.resrec);
      // It is in RecordList, and not yet going.
      mustSucceed(mDNS_Deregister_internal(m, rr, DeregistrationMode::Conflict));
      break;
    case RecordKindKnownUnique:
      logError("mDNSCoreReceiveResponse: Unexpected conflict discarding %s", rr.resrec);
      // It is in RecordList, and not yet going.
      mustSucceed(mDNS_Deregister_internal(m, rr, DeregistrationMode::Conflict));
      break;
    default:
      logError("mDNSCoreReceiveResponse: Unexpected record type %X %s", rr.kind(), rr.resrec);
  }
}

void noteConflict(mDNS& m, AuthRecord& ours, const ResourceRecord& received,
                  const Envelope& envelope) {
  logInfo("mDNSCoreReceiveResponse: Pkt Record: %08lX %s", received.dataHash, received);
  logInfo("mDNSCoreReceiveResponse: Our Record: %08lX %s", ours.resrec.dataHash, ours.resrec);
  AuthRecord& rr = masterOf(ours);
  if (&rr != &ours) {
    logInfo("mDNSCoreReceiveResponse: Dep Record: %08lX %s", rr.resrec.dataHash, rr.resrec);
  }

  if (rr.ProbeCount > kProbeCount) {
    logInfo("mDNSCoreReceiveResponse: Already reset to Probing: %s", rr.resrec);
  } else if (rr.ProbeCount == kProbeCount) {
    logError("mDNSCoreReceiveResponse: Ignoring response received before we even began probing: %s",
             rr.resrec);
  } else {
    logError("mDNSCoreReceiveResponse: Received from %#a:%d %s", envelope.source,
             envelope.sourcePort, received);
    loseName(m, rr);
  }
}

}  // namespace

bool SameResourceRecordSignature(const AuthRecord& a, const AuthRecord& b) {
  return sameSignature(a.resrec, b.resrec);
}

bool PacketRRMatchesSignature(const ResourceRecord& received, const AuthRecord& ours) {
  const bool claimsAllTypes = (ours.kind() & kUniqueKinds) && !ours.isProxied();
  return (claimsAllTypes || received.rrtype == ours.resrec.rrtype) &&
         sameSignature(received, ours.resrec);
}

bool PacketRecordConflicts(const mDNS& m, const AuthRecord& ours, const ResourceRecord& received) {
  if (!(ours.kind() & kUniqueKinds) || ours.DependentOn || DependsOnRecord(m, received, ours)) {
    return false;
  }
  const AuthRecord* head = FindRecordSetHead(m, received);
  // The head is null when none of our records equals the received one, and that is a conflict. An
  // equal record of our own excuses it if both sets have the same head, or whatever its set if
  // `ours` is proxied.
  return head != (ours.setHead ? ours.setHead : &ours) && !(ours.isProxied() && head);
}

bool DependsOnRecord(const mDNS& m, const ResourceRecord& received, const AuthRecord& master) {
  const auto isDependant = [&](const AuthRecord& rr) {
    return areIdentical(rr.resrec, received) && &masterOf(rr) == &master;
  };
  return findIn(m.RecordList, isDependant) || findIn(m.DuplicateList, isDependant);
}

const AuthRecord* FindRecordSetHead(const mDNS& m, const ResourceRecord& received) {
  const AuthRecord* head =
      findIn(m.RecordList, [&](const AuthRecord& rr) { return areIdentical(rr.resrec, received); });
  while (head && head->setHead && head->setHead != head) head = head->setHead;
  return head;
}

int CompareRData(const AuthRecord& ours, const ResourceRecord& received) {
  // Bytes compare as unsigned, and data that is a prefix of the other comes first: 1 2 is before 1
  // 2 0.
  const auto order = uncompressedData(ours.resrec) <=> uncompressedData(received);
  return std::is_lt(order) ? -1 : std::is_gt(order);
}

void ResolveSimultaneousProbe(mDNS& m, const ReceivedMessage& query, const Question& q,
                              AuthRecord& ours) {
  bool foundUpdate = false;
  readSection(m, query, Section::Authorities, q.InterfaceID, [&](const ResourceRecord& theirs) {
    if (theirs.isNegative() || !ResourceRecordAnswersQuestion(theirs, q)) return true;
    foundUpdate = true;
    // Zero means equal data or no conflict and settles nothing, so reading goes on, as it does
    // after a win. The first loss restarts probing and ends the reading.
    const int order = PacketRecordConflicts(m, ours, theirs) ? compareProbes(ours, theirs) : 0;
    if (order == 0) return true;
    logError("ResolveSimultaneousProbe: %p Pkt Record:        %08lX %s", q.InterfaceID,
             theirs.dataHash, theirs);
    logError("ResolveSimultaneousProbe: %p Our Record %d %s %08lX %s", ours.resrec.InterfaceID,
             ours.ProbeCount, order < 0 ? "lost:" : "won: ", ours.resrec.dataHash, ours.resrec);
    if (order > 0) return true;
    m.SuppressProbes = (m.timenow + TicksPerSecond).nonZero();
    restartProbing(m, ours);
    return false;
  });
  if (!foundUpdate) {
    logInfo("ResolveSimultaneousProbe: %##s (%s): No Update Record found", ours.resrec.name,
            ours.resrec.rrtype);
  }
}

void checkForConflicts(mDNS& m, const ResourceRecord& received, const Envelope& envelope,
                       bool isAcceptable, bool isFromLink) {
  // The walk has to stand the removal of the record in hand, since noteConflict() may deregister
  // it.
  walkRecords(m, m.RecordList, "mDNSCoreReceiveResponse", [&](AuthRecord& ours) {
    const bool counts = isAcceptable || (isFromLink && ours.kind() == RecordKindUnique);
    if (!counts || !PacketRRMatchesSignature(received, ours)) return;

    // The order of the cases matters. Equal data is an echo even with TTL 0. A goodbye for
    // different data is no conflict, but if it has the unique bit it can still reach the last
    // case.
    if (sameContent(received, ours.resrec)) {
      noteEcho(m, ours, received, envelope.InterfaceID);
    } else if (received.ttl > 0 && PacketRecordConflicts(m, ours, received)) {
      noteConflict(m, ours, received, envelope);
    } else if (received.rrtype == ours.resrec.rrtype && received.hasUniqueBit() &&
               m.timenow - ours.lastMulticastTime > TicksPerSecond / 2) {
      // Its cache-flush bit would wipe our record from the caches.
      answerAtOnce(m, ours, InterfaceId::All);
    }
  });
}

}  // namespace mdns
