/*
 * Prepares registered records and judges whether they may be used as answers or stand in for one
 * another. The set-up puts a record into a known state, from which its kind then drives the other
 * checks. A search for a duplicate also changes the list's records: it cancels the goodbyes of
 * matching ones that are being withdrawn.
 */
#include "mdns/core/auth_record.h"

#include <algorithm>

#include "mdns/list.h"
#include "mdns/log.h"

namespace mdns {
namespace {

// Up to this limit a TTL converted to ticks still fits a signed 32-bit number.
constexpr uint32_t kLongestRegisteredTtl = INT32_MAX / TicksPerSecond;

// The name of the interface if the scope does not go with it.
const char* mismatchOf(InterfaceId id, AuthRecordScope scope) {
  if (id == InterfaceId::LocalOnly && scope != AuthRecordLocalOnly) return "LocalOnly";
  if (id == InterfaceId::PeerToPeer && scope != AuthRecordPeerToPeer) return "P2P";
  if (!isSet(id) && (scope == AuthRecordLocalOnly || scope == AuthRecordPeerToPeer)) {
    return "InterfaceAny";
  }
  return nullptr;
}

uint32_t usualTtl(DnsType type) {
  return isAddressType(type) || type == DnsType::SRV ? kHostRecordTtl : kStandardTtl;
}

}  // namespace

bool AuthRecord::isValidAnswer() const {
  // Null counts as ready, because the additional records and DependentOn are optional. The test
  // goes one level deep and does not follow what those records need in turn.
  const auto isReady = [](const AuthRecord* rr) { return !rr || (rr->kind() & kActiveKinds); };
  return isReady(this) && std::ranges::all_of(additionals, isReady) && isReady(DependentOn);
}

bool AuthRecord::isLocalAddress() const {
  return scope == AuthRecordLocalOnly && (kind() & kUniqueKinds) &&
         (isAddressType(resrec.rrtype) || resrec.rrtype == DnsType::CNAME);
}

void mDNS_SetupResourceRecord(AuthRecord& rr, DataStore store, InterfaceId id, DnsType type,
                              uint32_t ttl, RecordKind kind, AuthRecordScope scope,
                              RecordCallback callback, void* context) {
  if (const char* mismatch = mismatchOf(id, scope)) {
    logError(
        "mDNS_SetupResourceRecord: ERROR!! Mismatch %s record InterfaceID %p called with artype %d",
        mismatch, id, scope);
    return;
  }
  ResourceRecord& resrec = rr.resrec;
  resrec.RecordType = kind;
  resrec.InterfaceID = id;
  resrec.rrtype = type;
  resrec.rrclass = kClassInternet;
  resrec.ttl = ttl == 0 ? usualTtl(type) : std::min(ttl, kLongestRegisteredTtl);
  resrec.name = rr.namestorage;
  resrec.rdata = store.empty() ? rr.rdatastorage.bytes() : store;
  resrec.server = nullptr;

  // This also clears additionals, DependentOn, setHead and the other settings, so the owner has to
  // fill them in after the set-up, not before.
  static_cast<RecordSettings&>(rr) = {scope, callback, context};
  static_cast<RecordProgress&>(rr) = {};
  static_cast<ZoneHistory&>(rr) = {};
}

bool areLocalDuplicates(const AuthRecord& a, const AuthRecord& b) {
  // The OR matches a Unique and a Verified record in either order, so a record that is still
  // probing can duplicate one that has finished.
  const bool kindsAgree =
      a.kind() == b.kind() || (a.kind() | b.kind()) == (RecordKindUnique | RecordKindVerified) ||
      a.kind() == RecordKindDeregistering || b.kind() == RecordKindDeregistering;
  return a.resrec.InterfaceID == b.resrec.InterfaceID && kindsAgree &&
         areIdentical(a.resrec, b.resrec);
}

AuthRecord* findDuplicated(AuthRecord* first, const AuthRecord& rr) {
  for (AuthRecord& other : each(first)) {
    if (!areLocalDuplicates(other, rr)) continue;
    if (other.kind() != RecordKindDeregistering) return &other;
    // A goodbye would withdraw data that the new record is about to announce again. The walk goes
    // on, since a live duplicate may follow.
    other.announceCount = 0;
  }
  return nullptr;
}

}  // namespace mdns
