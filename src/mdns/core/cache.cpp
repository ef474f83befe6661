/*
 * Stores learned records and their name groups in entities of one size, which the client supplies
 * and the cache reuses. An entity is either a link in the free list, a group or a record. When the
 * free list runs dry, the client is first asked for more storage, and only then are unneeded
 * records and empty groups recycled. Lookups go from the name's hash to a slot, then to a group
 * and its members. Three counters go with this: entities owned, entities in use, and records with
 * an active question.
 */
#include "mdns/core/cache.h"

#include <memory>
#include <utility>

#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/log.h"

namespace mdns {
namespace {

// The member of an entity lies at the entity's own address.
void releaseEntity(mDNS& m, auto& member) {
  auto* entity = reinterpret_cast<CacheEntity*>(&member);
  // The member has to be destroyed before nextFree is written, because both occupy the same bytes.
  // The count of active records is not adjusted here.
  std::destroy_at(&member);
  entity->nextFree = std::exchange(m.rrcache_freelist, entity);
  --m.rrcache_totalused;
}

// Releases the records that `isSpare` picks, and then the groups that are empty.
void releaseRecords(mDNS& m, const CacheGroup* keep, auto isSpare) {
  const auto release = [&](auto& member) { releaseEntity(m, member); };
  for (CacheGroup*& slot : m.rrcache_slots) {
    for (CacheGroup& group : each(slot)) {
      releaseFrom(group.members, isSpare, release);
      // The old tail may have pointed into a record that was just released.
      group.rrcache_tail = endOf(group.members);
    }
    // Groups go after the records, so one that has just lost its last member is freed in the same
    // pass. `keep` may be empty because its caller is about to add a record to it.
    releaseFrom(
        slot, [&](const CacheGroup& group) { return !group.members && &group != keep; }, release);
  }
}

void askForStorage(mDNS& m) {
  // A large cache of which next to nothing is wanted is being flooded.
  constexpr uint32_t kLargeCache = 5000;
  constexpr uint32_t kEntitiesPerActiveRecord = 32;

  // Storage is asked for only when the free list is empty, so by then every entity should be in
  // use.
  if (m.rrcache_totalused != m.rrcache_size) {
    logError("GetFreeCacheRR: count mismatch: m->rrcache_totalused %lu != m->rrcache_size %lu",
             m.rrcache_totalused, m.rrcache_size);
  }
  // With 6400 entities the quotient is 200: at 199 active records the cache does not grow, at 200
  // it does. A refusal leaves the caller to recycle.
  if (m.rrcache_size > kLargeCache &&
      m.rrcache_size / kEntitiesPerActiveRecord > m.rrcache_active) {
    logInfo(
        "Possible denial-of-service attack in progress: m->rrcache_size %lu; m->rrcache_active %lu",
        m.rrcache_size, m.rrcache_active);
    return;
  }
  const CallbackBracket bracket(m, "GetCacheEntity");
  m.StatusCallback(m, StatusGrowCache);
}

void recycle(mDNS& m, const CacheGroup* keep) {
  const uint32_t before = m.rrcache_totalused;
  releaseRecords(m, keep,
                 [](const CacheRecord& cr) { return !cr.CRActiveQuestion && !cr.isOnFlushList; });
  logInfo("GetCacheEntity recycled %d records to reduce cache from %d to %d",
          before - m.rrcache_totalused, before, m.rrcache_totalused);
}

}  // namespace

void addCacheStorage(mDNS& m, std::span<CacheEntity> storage) {
  // Adding from the back makes the free list hand out the entities in the order of the array.
  for (auto entity = storage.rbegin(); entity != storage.rend(); ++entity) {
    entity->nextFree = std::exchange(m.rrcache_freelist, &*entity);
  }
  m.rrcache_size += uint32_t(storage.size());
}

void emptyCache(mDNS& m) {
  uint32_t active = 0;
  releaseRecords(m, nullptr, [&](const CacheRecord& cr) {
    // The count is taken while the records are released, as a check on the one that
    // setActiveQuestion keeps.
    active += cr.CRActiveQuestion != nullptr;
    return true;
  });
  if (active != m.rrcache_active) {
    logError("*** ERROR *** rrcache_active %lu != m->rrcache_active %lu", active, m.rrcache_active);
  }
  m.rrcache_active = 0;
}

CacheGroup* FindCacheGroup(const mDNS& m, uint32_t nameHash, NameView name) {
  return findGroup(m.rrcache_slots[slotOf(nameHash)], nameHash, name);
}

CacheGroup* FindCacheGroupForRecord(const mDNS& m, const ResourceRecord& rr) {
  return FindCacheGroup(m, rr.nameHash, rr.name);
}

ListRange<CacheRecord> cachedUnder(const mDNS& m, uint32_t nameHash, NameView name) {
  const CacheGroup* group = FindCacheGroup(m, nameHash, name);
  // An unknown name gives an empty range, so callers can loop without a test for null. The range
  // holds records of all types and classes under the name.
  return {group ? group->members : nullptr};
}

ListRange<CacheRecord> cachedFor(const mDNS& m, const Question& q) {
  return cachedUnder(m, q.nameHash, q.qname);
}

CacheEntity* GetCacheEntity(mDNS& m, const CacheGroup* keep) {
  if (m.CacheListBusy) {
    logError("GetFreeCacheRR ERROR! Cache already locked!");
    return nullptr;
  }
  // The status callback runs while this is set, so a request for an entity from within it gets
  // null instead of changing the lists midway.
  m.CacheListBusy = true;
  if (!m.rrcache_freelist && m.StatusCallback) askForStorage(m);
  if (!m.rrcache_freelist) recycle(m, keep);
  m.CacheListBusy = false;
  if (!m.rrcache_freelist) return nullptr;

  if (reachesReportLevel(++m.rrcache_totalused, m.rrcache_reportlevel)) {
    logInfo("RR Cache now using %ld objects", m.rrcache_totalused);
  }
  // The entity comes back as raw storage: the caller must construct a group or a record in it
  // before use.
  return std::exchange(m.rrcache_freelist, m.rrcache_freelist->nextFree);
}

CacheRecord* TakeCacheRecord(mDNS& m, const CacheGroup& group, size_t dataLength) {
  // The group may still be empty, and recycling would otherwise free it under the caller. The new
  // record is not linked into it here.
  CacheEntity* entity = GetCacheEntity(m, &group);
  if (!entity) return nullptr;
  CacheRecord* cr = std::construct_at(&entity->record);
  if (!cr->rdatastorage.reserve(dataLength)) {
    releaseEntity(m, *cr);
    return nullptr;
  }
  // Set only after the reservation, which settles where the bytes lie.
  cr->resrec.rdata = cr->rdatastorage.bytes();
  return cr;
}

CacheGroup* GetCacheGroup(mDNS& m, const ResourceRecord& rr) {
  CacheEntity* entity = GetCacheEntity(m, nullptr);
  if (!entity) {
    logError("GetCacheGroup: Failed to allocate memory for %##s", rr.name);
    return nullptr;
  }
  CacheGroup* group = std::construct_at(&entity->group);
  if (!group->name.takeFrom(rr)) {
    logError("GetCacheGroup: Failed to allocate name storage for %##s", rr.name);
    releaseEntity(m, *group);
    return nullptr;
  }
  if (FindCacheGroupForRecord(m, rr)) {
    logError("GetCacheGroup: Already have CacheGroup for %##s", rr.name);
  }
  // The group enters its slot only once it has its name, so a failure above leaves the slot as it
  // was.
  group->next = std::exchange(m.rrcache_slots[slotOf(rr.nameHash)], group);
  return group;
}

bool haveSameSource(const ResourceRecord& a, const ResourceRecord& b) {
  // The server matters only when there is no interface.
  return a.InterfaceID == b.InterfaceID && (isSet(a.InterfaceID) || a.server == b.server);
}

CacheRecord* FindIdenticalCacheRecord(const mDNS& m, const ResourceRecord& rr) {
  return findIn(cachedUnder(m, rr.nameHash, rr.name).first, [&](const CacheRecord& cr) {
    return haveSameSource(rr, cr.resrec) && sameContent(rr, cr.resrec);
  });
}

void setActiveQuestion(mDNS& m, CacheRecord& cr, Question* q) {
  // Swapping one question for another leaves the count as it was, for example 5 to 4 and back to
  // 5. Setting CRActiveQuestion directly would falsify the count on which askForStorage bases its
  // decision.
  if (cr.CRActiveQuestion) --m.rrcache_active;
  if (q) ++m.rrcache_active;
  cr.CRActiveQuestion = q;
}

}  // namespace mdns
