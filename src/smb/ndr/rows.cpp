#include "smb/ndr/rows.h"

#include <cstring>

#include "smb/ndr/engine.h"

namespace ndr {
namespace {

ndr_walk_ref referTo(const ndr_walk_ref& whole, const Row& row) {
  uint8_t* local = localBytes(whole);
  ndr_walk_ref ref = partOf(whole, *row.type, row.label, row.wire_offset, local + row.local.offset);
  ref.attrs = row.attrs;
  ref.fixed_count = row.fixed_count;
  if (row.attrs & (kSizeIs | kSwitchIs)) {
    uint32_t& governed = (row.attrs & kSizeIs) ? ref.elem_count : ref.selector;
    std::memcpy(&governed, local + row.governor.offset, row.governor.size);
  }
  return ref;
}

// Null after a failure.
const Row* chooseRow(const ndr_walk_ref& ref) {
  for (const Row& row : ref.wire_type->rows) {
    if (row.selector == ref.selector || row.is_default) return &row;
  }
  fail(ref, Failure::NoArm, ref.wire_type->no_arm_site);
  return nullptr;
}

bool travels(const Row& parameter, Direction direction) {
  return (direction == Direction::Request && parameter.in_request) ||
         (direction == Direction::Response && parameter.in_response);
}

}  // namespace

bool walkRow(const ndr_walk_ref& whole, const Row& row) {
  ndr_walk_ref member = referTo(whole, row);
  return ndr_walk_inner(member);
}

bool walkStructure(ndr_walk_ref& ref) {
  for (const Row& row : ref.wire_type->rows) {
    if (!walkRow(ref, row)) return false;
  }
  return true;
}

bool walkUnion(ndr_walk_ref& ref) {
  const Row* arm = chooseRow(ref);
  return arm && walkRow(ref, *arm);
}

bool walkParameters(ndr_walk_ref& ref) {
  for (const Row& row : ref.wire_type->rows) {
    if (!travels(row, ref.owner_stream->direction)) continue;
    ndr_walk_ref parameter = referTo(ref, row);
    parameter.wire_pos = kNotPlaced;
    if (!ndr_walk_top(parameter)) return false;
  }
  return true;
}

bool walkInterface(ndr_walk_ref& ref) {
  const Row* row = chooseRow(ref);
  if (!row) return false;
  ndr_walk_ref chosen = referTo(ref, *row);
  return ndr_walk_operation(chosen);
}

}  // namespace ndr
