// What the cache and the table of local records have in common: both hash their records by name
// into slots, and each slot lists one group for each name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "mdns/list.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

constexpr size_t kHashSlots = 499;

constexpr size_t slotOf(uint32_t nameHash) { return nameHash % kHashSlots; }

struct GroupName {
  // False when memory is short.
  bool takeFrom(const ResourceRecord& rr) {
    const Bytes wire = rr.name.wire();
    if (!storage.reserve(wire.size())) return false;
    std::ranges::copy(wire, storage.bytes().begin());
    hash = rr.nameHash;
    view = NameView(storage.bytes());
    return true;
  }

  uint32_t hash = 0;
  NameView view;
  Storage<132> storage;
};

template <typename Group>
Group* findGroup(Group* slot, uint32_t nameHash, NameView name) {
  return findIn(slot, [&](const Group& group) {
    return group.name.hash == nameHash && DomainNamesEqual(group.name.view, name);
  });
}

// The use of a store is logged at ever wider steps.
inline bool reachesReportLevel(uint32_t used, uint32_t& level) {
  if (used < level) return false;
  level += level < 100 ? 10 : level < 1000 ? 100 : 1000;
  return true;
}

}  // namespace mdns
