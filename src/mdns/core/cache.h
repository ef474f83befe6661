// The cache of the records that were learned from the network. Nothing sweeps it: a record leaves
// only when its entity is needed for another, or at the exit. The lock must be held.
#pragma once

#include <cstdint>
#include <span>

#include "mdns/core/name_group.h"
#include "mdns/core/question.h"
#include "mdns/ticks.h"
#include "mdns/wire/message_reader.h"

namespace mdns {

// After so many, a record is not asked for again before it expires.
constexpr uint32_t kMostRefreshQueries = 4;

// Such a record is not expected in a multicast answer.
constexpr size_t kLargeRecordLength = 1024;

struct CacheState {
  Time timeReceived;
  Time deliveryDelay;  // when set, questions are not told before
  Time nextRequiredQuery;
  Time lastUsed;
  Question* CRActiveQuestion = nullptr;  // an active question that keeps the record fresh
  uint32_t unansweredQueries = 0;
  Time lastUnansweredTime;
  bool isExpectedAnswer = false;  // to the query that is being processed
  bool isOnFlushList = false;     // of the response that is being processed
};

struct CacheRecord : CacheState {
  Time expiry() const { return timeReceived + seconds(resrec.ttl); }
  bool isLarge() const { return resrec.dataLength > kLargeRecordLength; }

  CacheRecord* next = nullptr;
  ResourceRecord resrec;
  Storage<68> rdatastorage;
};

// A record as it is read from a message.
struct LargeCacheRecord : CacheRecord {
  void release() { resrec.RecordType = RecordKindUnregistered; }

  RecordBuffer buffer;
};

struct CacheGroup {
  CacheGroup* next = nullptr;
  GroupName name;
  CacheRecord* members = nullptr;
  CacheRecord** rrcache_tail = &members;
};

// The unit of the cache's storage. The cache makes and destroys what it holds.
union CacheEntity {
  CacheEntity() : nextFree(nullptr) {}
  ~CacheEntity() {}

  CacheEntity* nextFree;
  CacheGroup group;
  CacheRecord record;
};

// The storage must last until the final exit. The status callback may call this to answer
// StatusGrowCache.
void addCacheStorage(mDNS& m, std::span<CacheEntity> storage);
void emptyCache(mDNS& m);

CacheGroup* FindCacheGroup(const mDNS& m, uint32_t nameHash, NameView name);
CacheGroup* FindCacheGroupForRecord(const mDNS& m, const ResourceRecord& rr);

ListRange<CacheRecord> cachedUnder(const mDNS& m, uint32_t nameHash, NameView name);
ListRange<CacheRecord> cachedFor(const mDNS& m, const Question& q);

// Each answers null when the cache can neither grow nor spare anything. `keep` is not recycled.
CacheEntity* GetCacheEntity(mDNS& m, const CacheGroup* keep);
CacheRecord* TakeCacheRecord(mDNS& m, const CacheGroup& group, size_t dataLength);
CacheGroup* GetCacheGroup(mDNS& m, const ResourceRecord& rr);

// From the same interface or, by unicast DNS, from the same server.
bool haveSameSource(const ResourceRecord& a, const ResourceRecord& b);
CacheRecord* FindIdenticalCacheRecord(const mDNS& m, const ResourceRecord& rr);

// Also keeps the count of the records that have such a question.
void setActiveQuestion(mDNS& m, CacheRecord& cr, Question* q);

}  // namespace mdns
