/*
 * Files local records by name: a hash slot leads to a list of groups, and a group to its members
 * in order of insertion. Inserting finds the group or makes one, taking it from the free list,
 * from the heap or, when that fails, from groups that have become empty. Removing the last member
 * leaves its group in the slot, ready for the next record of that name. The count in used covers
 * the groups in the slots, not those on the free list.
 */
#include "mdns/core/auth_table.h"

#include <memory>
#include <new>
#include <utility>

#include "mdns/core/conflicts.h"
#include "mdns/log.h"

namespace mdns {
namespace {

// By the name, since a record that is not registered yet has no hash.
AuthGroup* groupOf(const LocalRecordTable& table, const AuthRecord& rr) {
  return FindAuthGroup(table, DomainNameHash(rr.resrec.name), rr.resrec.name);
}

AuthRecord* namesakesOf(const LocalRecordTable& table, const AuthRecord& rr) {
  return localRecordsOf(table, DomainNameHash(rr.resrec.name), rr.resrec.name);
}

void releaseEntity(LocalRecordTable& table, AuthGroup& group) {
  // The group is not destroyed here. It keeps its old name and fields until GetAuthEntity hands it
  // out again.
  group.next = std::exchange(table.freeList, &group);
  --table.used;
}

void recycleEmptyGroups(LocalRecordTable& table, const AuthGroup* keep) {
  const uint32_t before = table.used;
  for (AuthGroup*& slot : table.slots) {
    releaseFrom(
        slot, [&](const AuthGroup& group) { return !group.members && &group != keep; },
        [&](AuthGroup& group) {
          logInfo("ReleaseAuthGroup:  Releasing AuthGroup %##s", group.name.view);
          releaseEntity(table, group);
        });
  }
  logInfo("GetAuthEntity: Recycled %d records to reduce auth cache from %d to %d",
          before - table.used, before, table.used);
}

// A record outside a set is its own head, so the head and the members of one set compare as equal.
const AuthRecord* headOf(const AuthRecord& rr) { return rr.setHead ? rr.setHead : &rr; }

}  // namespace

AuthGroup* FindAuthGroup(const LocalRecordTable& table, uint32_t nameHash, NameView name) {
  return findGroup(table.slots[slotOf(nameHash)], nameHash, name);
}

AuthRecord* localRecordsOf(const LocalRecordTable& table, uint32_t nameHash, NameView name) {
  const AuthGroup* group = FindAuthGroup(table, nameHash, name);
  return group ? group->members : nullptr;
}

AuthGroup* GetAuthEntity(LocalRecordTable& table, const AuthGroup* keep) {
  if (table.busy) {
    logError("GetFreeCacheRR ERROR! Cache already locked!");
    return nullptr;
  }
  table.busy = true;
  // A new group has a null next and so forms a free list of one. Recycling walks the whole table
  // and is tried only when the allocation fails.
  if (!table.freeList) table.freeList = new (std::nothrow) AuthGroup;
  if (!table.freeList) recycleEmptyGroups(table, keep);
  table.busy = false;
  if (!table.freeList) return nullptr;

  AuthGroup* entity = std::exchange(table.freeList, table.freeList->next);
  if (reachesReportLevel(++table.used, table.reportLevel)) {
    logInfo("RR Auth now using %ld objects", table.used);
  }
  // A group from the free list still holds its former contents. Building it anew also points
  // rrauth_tail back at its own empty member list.
  std::destroy_at(entity);
  return std::construct_at(entity);
}

AuthGroup* GetAuthGroup(LocalRecordTable& table, const AuthRecord& rr) {
  AuthGroup* group = GetAuthEntity(table, nullptr);
  if (!group) {
    logError("GetAuthGroup: Failed to allocate memory for %##s", rr.resrec.name);
    return nullptr;
  }
  if (!group->name.takeFrom(rr.resrec)) {
    logError("GetAuthGroup: Failed to allocate name storage for %##s", rr.resrec.name);
    // The group is in no slot yet, so giving it back undoes all that was done.
    releaseEntity(table, *group);
    return nullptr;
  }
  if (groupOf(table, rr)) logError("GetAuthGroup: Already have AuthGroup for %##s", rr.resrec.name);
  // The slot comes from the stored hash, while lookups here compute it from the name. The record's
  // nameHash must therefore be set by now, or the group would land where they do not search.
  group->next = std::exchange(table.slots[slotOf(rr.resrec.nameHash)], group);
  return group;
}

AuthGroup* InsertAuthRecord(LocalRecordTable& table, AuthRecord& rr) {
  AuthGroup* group = groupOf(table, rr);
  if (!group) group = GetAuthGroup(table, rr);
  if (!group) return nullptr;
  logInfo("InsertAuthRecord: inserting auth record %s from table", rr.resrec);
  // The record becomes the last member, so it must not be in another list through next. The old
  // tail then receives its address: in an empty group that tail is members itself, otherwise the
  // next of the last record.
  rr.next = nullptr;
  *std::exchange(group->rrauth_tail, &rr.next) = &rr;
  return group;
}

AuthGroup* RemoveAuthRecord(LocalRecordTable& table, AuthRecord& rr) {
  AuthGroup* group = groupOf(table, rr);
  if (!group) {
    logError("RemoveAuthRecord: ERROR!! AuthGroup not found for %s", rr.resrec);
    return nullptr;
  }
  if (removeFrom(group->members, rr)) {
    logInfo("RemoveAuthRecord: removing auth record %s from table", rr.resrec);
  }
  // If the record was the last one, the tail pointed into it, and its owner may soon free it. With
  // A and B listed, removing B moves the tail from B's next to A's.
  group->rrauth_tail = endOf(group->members);
  return group;
}

bool AuthRecordIsInTable(const LocalRecordTable& table, const AuthRecord& rr) {
  return isListed(namesakesOf(table, rr), rr);
}

AuthRecord* FindIdenticalAuthRecord(const LocalRecordTable& table, const AuthRecord& rr) {
  // More than a lookup: matching records that are being withdrawn lose their goodbyes on the way.
  return findDuplicated(namesakesOf(table, rr), rr);
}

bool AuthRecordConflicts(const LocalRecordTable& table, const AuthRecord& rr) {
  return findIn(namesakesOf(table, rr), [&](const AuthRecord& other) {
    // Records of one set, and a record compared with itself, have the same head and never
    // conflict. Equal content is a duplicate, not a conflict.
    return headOf(other) != headOf(rr) && other.resrec.rrtype == rr.resrec.rrtype &&
           SameResourceRecordSignature(other, rr) && !sameContent(other.resrec, rr.resrec);
  });
}

void freeAuthGroups(LocalRecordTable& table) {
  // The list moves on before the delete, so next is not read from a freed group. The members are
  // left alone, as they belong to their callers.
  const auto freeAll = [](AuthGroup*& list) {
    while (list) delete std::exchange(list, list->next);
  };
  for (AuthGroup*& slot : table.slots) freeAll(slot);
  freeAll(table.freeList);
  table.used = 0;
}

}  // namespace mdns
