/*
 * Finds the signing key for a name by walking from the name towards the root. Each lookup first
 * deletes the entries that have expired and are idle, and points the questions that used them at
 * the next closest entry. An entry can thus vanish in any lookup, so a pointer to one should not
 * be kept across lookups except in a question's credentials.
 */
#include "mdns/unicast/credentials.h"

#include <algorithm>

#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/zone_lookup.h"

namespace mdns {
namespace {

// For a.b.example it tries a.b.example, b.example and then example, so the longest match wins.
CredentialEntry* closestEntry(mDNS& m, NameView name) {
  for (; !name.isRoot(); name = name.rest()) {
    for (CredentialEntry& entry : m.CredentialList) {
      if (DomainNamesEqual(entry.domain, name)) return &entry;
    }
  }
  return nullptr;
}

// An expired entry stays while a tunnel record is registered or its mapping runs, since both live
// inside the entry.
bool isSpent(const mDNS& m, const CredentialEntry& entry) {
  const auto isIdle = [](const AuthRecord& rr) { return rr.kind() == RecordKindUnregistered; };
  return entry.hasExpired(m.timenow) && std::ranges::all_of(entry.tunnelRecords, isIdle) &&
         !entry.tunnelMapping.isRunning();
}

void deleteSpentEntries(mDNS& m) {
  for (auto entry = m.CredentialList.begin(); entry != m.CredentialList.end();) {
    if (!isSpent(m, *entry)) {
      ++entry;
      continue;
    }
    logError("GetAuthInfoForName_internal deleting expired key %##s %##s", entry->domain,
             entry->keyName);
    std::list<CredentialEntry> spent;
    // Splicing moves the list node without copying it, so questions can still be compared with its
    // address, while closestEntry no longer finds it. The iterator steps on before the node
    // leaves, and the entry is freed at the end of this round.
    spent.splice(spent.end(), m.CredentialList, entry++);
    for (Question* list : {m.QuestionList, m.LocalQuestionList}) {
      for (Question& q : each(list)) {
        if (q.credentials == &spent.front()) q.credentials = closestEntry(m, q.qname);
      }
    }
  }
}

}  // namespace

CredentialEntry* GetAuthInfoForName_internal(mDNS& m, NameView name) {
  checkLockHeld(m, "GetAuthInfoForName_internal");
  deleteSpentEntries(m);
  return closestEntry(m, name);
}

CredentialEntry* GetAuthInfoForName(mDNS& m, NameView name) {
  const ResponderLock lock(m, "GetAuthInfoForName");
  return GetAuthInfoForName_internal(m, name);
}

CredentialEntry* AuthInfoForQuestion(mDNS& m, const Question& q) {
  if (q.callback == GetZoneData_QuestionCallback || q.qtype == DnsType::SOA) return nullptr;
  return GetAuthInfoForName_internal(m, q.qname);
}

}  // namespace mdns
