#include "smb/ndr/sample.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "smb/ndr/walk_ref.h"

namespace test {

using namespace ndr;

Sample::Sample(const ndr_type_desc& type, size_t variant, std::span<const ZeroMember> zero)
    : zero_(zero),
      variant_(variant),
      local_(allocate(type.local_size)),
      selector_(fill(type, local_)) {}

uint8_t* Sample::allocate(size_t size) { return memory_.emplace_back(size).data(); }

// The selector of the arm that was filled.
uint32_t Sample::fill(const ndr_type_desc& type, uint8_t* local) {
  if (type.kind == Kind::Basic) {
    for (size_t i = 0; i < type.local_size; ++i) local[i] = uint8_t(++serial_);
  } else if (type.kind == Kind::Union) {
    const Row& arm = type.rows[variant_ % type.rows.size()];
    fillRow(type, arm, local);
    took_default_ |= arm.is_default;
    return arm.is_default ? 0xABCD : arm.selector;
  }
  // Counts and selectors are plain members, which the members that they govern overwrite.
  for (const bool governed : {false, true}) {
    for (const Row& row : type.rows) {
      if ((row.governor.size != 0) == governed) fillRow(type, row, local);
    }
  }
  return 0;
}

void Sample::fillRow(const ndr_type_desc& owner, const Row& row, uint8_t* whole) {
  const auto isZero = [&](const ZeroMember& member) {
    return member.owner == &owner && member.label == row.label;
  };
  if (std::ranges::any_of(zero_, isZero)) return;
  uint8_t* local = whole + row.local.offset;
  if (row.type->kind == Kind::String) {
    const std::string text = "\u20ac" + std::to_string(++serial_);
    return storePointer(local, std::memcpy(allocate(text.size() + 1), text.data(), text.size()));
  }
  const size_t count = (row.attrs & kSizeIs) ? kCount : std::max<size_t>(row.fixed_count, 1);
  if (row.attrs & (kPointer | kReference)) {
    local = allocate(count * row.type->local_size);
    storePointer(whole + row.local.offset, local);
  }
  uint32_t governor = 0;
  for (size_t i = 0; i < count; ++i) governor = fill(*row.type, local + i * row.type->local_size);
  if (row.attrs & kSizeIs) governor = kCount;
  std::memcpy(whole + row.governor.offset, &governor, row.governor.size);
}

}  // namespace test
