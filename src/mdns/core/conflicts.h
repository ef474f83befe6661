// Comparing the host's records with those that others publish or probe for (RFC 6762, sections 8
// and 9). The lock must be held.
#pragma once

#include "mdns/core/auth_record.h"
#include "mdns/core/question.h"
#include "mdns/wire/message.h"

namespace mdns {

// The same name and class, on interfaces that overlap.
bool SameResourceRecordSignature(const AuthRecord& a, const AuthRecord& b);

// Likewise. The host claims all types of a unique name, so only for others must the type agree.
bool PacketRRMatchesSignature(const ResourceRecord& received, const AuthRecord& ours);

// For records of the same signature and different data. False when the received record is one of
// the host's own that belongs with `ours`.
bool PacketRecordConflicts(const mDNS& m, const AuthRecord& ours, const ResourceRecord& received);

bool DependsOnRecord(const mDNS& m, const ResourceRecord& received, const AuthRecord& master);
const AuthRecord* FindRecordSetHead(const mDNS& m, const ResourceRecord& received);

// -1, 0 or 1 as our data comes before, with or after theirs.
int CompareRData(const AuthRecord& ours, const ResourceRecord& received);

// Another host probes for a name for which we probe too. The loser starts again a second later.
void ResolveSimultaneousProbe(mDNS& m, const ReceivedMessage& query, const Question& q,
                              AuthRecord& ours);

// Acts on a record of a multicast DNS response. One that is not acceptable counts only if it comes
// from the local link, and then only against records that are being probed.
void checkForConflicts(mDNS& m, const ResourceRecord& received, const Envelope& envelope,
                       bool isAcceptable, bool isFromLink);

}  // namespace mdns
