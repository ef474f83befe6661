// The forms that a referent takes in the PDU:
//
//   fixed value            the value
//   fixed array            the elements
//   conformant array       count, the elements
//   conformant construct   count, a structure whose last member has that many elements
//   string                 maximum count, offset, actual count, the elements
//
// Local memory is allocated only once the received data is known to hold what it is for.
#pragma once

#include "smb/ndr/walk_ref.h"

namespace ndr {

// Walks the stream's current outer reference at the cursor, and leaves the cursor behind it.
[[nodiscard]] bool ndr_walk_outer(ndr_walk_ref& outer);

// Tells the conformant construct that is being walked how many elements its last member has.
[[nodiscard]] bool giveConformance(const ndr_walk_ref& array);

}  // namespace ndr
