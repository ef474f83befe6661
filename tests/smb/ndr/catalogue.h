// All descriptions, for what is done to each of them.
#pragma once

#include <vector>

#include "smb/ndr/type_desc.h"
#include "support/bytes.h"

namespace test {

// Every structure, union, operation and interface, sorted by name.
const std::vector<const ndr::ndr_type_desc*>& allDescriptions();

// A zeroed local value. If it is a parameter block, the counts of its arrays are set to `count`.
Bytes emptyValue(const ndr::ndr_type_desc& type, uint8_t count);

}  // namespace test
