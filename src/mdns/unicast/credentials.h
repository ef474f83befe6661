// The keys with which messages for a zone are signed. Whoever has a key adds its entry to the
// responder's list; the plug-in has none.
#pragma once

#include <array>
#include <cstdint>

#include "mdns/core/auth_record.h"
#include "mdns/core/question.h"
#include "primitives/md5.h"
#include "primitives/secret_array.h"

namespace mdns {

struct CredentialEntry {
  using KeyBlock = primitives::SecretArray<uint8_t, primitives::Md5::kBlockSize>;

  bool hasExpired(Time now) const { return deletionTime.isSet() && now >= deletionTime; }

  Time deletionTime;        // if set, the first lookup from then on deletes an idle entry
  bool TunnelMode = false;  // the zone is private, and is spoken to over TLS
  std::array<AuthRecord, 6> tunnelRecords;
  NATTraversalInfo tunnelMapping;
  DomainName domain;
  DomainName keyName;
  DomainName serverHost;  // of a private zone, if it is known
  uint16_t serverPort = 0;

  // The key, as HMAC (RFC 2104) mixes it for its two rounds.
  KeyBlock innerPad;
  KeyBlock outerPad;
};

inline bool isPrivate(const CredentialEntry* credentials) {
  return credentials && credentials->TunnelMode;
}

// The entry of the closest domain other than the root, or null. The first needs the lock held, and
// the second takes it.
CredentialEntry* GetAuthInfoForName_internal(mDNS& m, NameView name);
CredentialEntry* GetAuthInfoForName(mDNS& m, NameView name);

// The questions that find a zone's server cannot be sent to that server, so they have none.
CredentialEntry* AuthInfoForQuestion(mDNS& m, const Question& q);

}  // namespace mdns
