// Local values for a description, made up without looking at what it means.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string_view>

#include "smb/ndr/type_desc.h"
#include "support/bytes.h"

namespace test {

// A member that a sample leaves zero: of the description `owner`, named `label`.
struct ZeroMember {
  const ndr::ndr_type_desc* owner;
  std::string_view label;
};

// A local value without null pointers, whose numbers and texts all differ. Every array that a
// count member governs has `kCount` elements.
class Sample {
 public:
  static constexpr uint8_t kCount = 3;

  // `variant` chooses the arm of each union.
  Sample(const ndr::ndr_type_desc& type, size_t variant, std::span<const ZeroMember> zero = {});

  void* local() const { return local_; }
  uint32_t selector() const { return selector_; }
  // Whether some union took the arm for selectors that have none of their own.
  bool tookDefaultArm() const { return took_default_; }

 private:
  uint8_t* allocate(size_t size);
  uint32_t fill(const ndr::ndr_type_desc& type, uint8_t* local);
  void fillRow(const ndr::ndr_type_desc& owner, const ndr::Row& row, uint8_t* whole);

  std::deque<Bytes> memory_;
  std::span<const ZeroMember> zero_;
  uint32_t serial_ = 0;
  size_t variant_;
  bool took_default_ = false;
  uint8_t* local_;
  uint32_t selector_;
};

}  // namespace test
