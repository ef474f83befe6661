// The table of the registered records that never reach the network. It owns its groups but not
// their members. The lock must be held.
#pragma once

#include <array>
#include <cstdint>

#include "mdns/core/auth_record.h"
#include "mdns/core/name_group.h"

namespace mdns {

struct AuthGroup {
  AuthGroup* next = nullptr;
  GroupName name;
  AuthRecord* members = nullptr;
  AuthRecord** rrauth_tail = &members;
  AuthRecord* firstNewRecord = nullptr;  // local questions have not been told of it yet
};

struct LocalRecordTable {
  uint32_t used = 0;
  uint32_t reportLevel = 0;
  bool busy = false;
  AuthGroup* freeList = nullptr;
  std::array<AuthGroup*, kHashSlots> slots{};
};

AuthGroup* FindAuthGroup(const LocalRecordTable& table, uint32_t nameHash, NameView name);

// The first record of the name, if any.
AuthRecord* localRecordsOf(const LocalRecordTable& table, uint32_t nameHash, NameView name);

// Both answer null when memory is short. Then empty groups, all but `keep`, are used again first.
AuthGroup* GetAuthEntity(LocalRecordTable& table, const AuthGroup* keep);
AuthGroup* GetAuthGroup(LocalRecordTable& table, const AuthRecord& rr);

// Both answer the record's group, or null when there is none.
AuthGroup* InsertAuthRecord(LocalRecordTable& table, AuthRecord& rr);
AuthGroup* RemoveAuthRecord(LocalRecordTable& table, AuthRecord& rr);

bool AuthRecordIsInTable(const LocalRecordTable& table, const AuthRecord& rr);
AuthRecord* FindIdenticalAuthRecord(const LocalRecordTable& table, const AuthRecord& rr);
bool AuthRecordConflicts(const LocalRecordTable& table, const AuthRecord& rr);

void freeAuthGroups(LocalRecordTable& table);

}  // namespace mdns
