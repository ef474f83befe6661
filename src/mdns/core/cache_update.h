#pragma once

#include <vector>

#include "mdns/core/cache.h"

namespace mdns {

// Brings the records of one response into the cache. A unique record replaces the rest of its set
// (RFC 6762, section 10.2), so questions hear of it only when the whole response is in. The lock
// must be held.
class CacheUpdate {
 public:
  // The events of a long-lived query change a set and do not replace it.
  CacheUpdate(mDNS& m, bool isUnicastDns, bool holdsEvents)
      : m_(m), isUnicastDns_(isUnicastDns), holdsEvents_(holdsEvents) {}

  // Takes the record in the responder's `rec`.
  void take();
  void finish();

  // Among the unique ones.
  bool hasTakenRecordPointingTo(const ResourceRecord& rr) const;

 private:
  // False when the cached record is thrown out in favour of the received one.
  bool merge(CacheRecord& cached, const ResourceRecord& received);
  void add(const ResourceRecord& received);
  void putOnFlushList(CacheRecord& cr);
  void flushSibling(CacheRecord& sibling, const CacheRecord& fresh);

  mDNS& m_;
  const bool isUnicastDns_;
  const bool holdsEvents_;
  std::vector<CacheRecord*> flushList_;
};

}  // namespace mdns
