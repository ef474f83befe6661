// The space that outer values take in the PDU. Reserving is the engine's one bounds test: all that
// is read or written later lies inside a reservation. Sizes are 64 bits wide, so that no received
// count can wrap them. Each function returns false after it has reported a failure.
#pragma once

#include <cstdint>

#include "smb/ndr/walk_ref.h"

namespace ndr {

// The size of a count, an offset or a referent identifier.
constexpr uint32_t kWordSize = 4;

constexpr uint32_t paddingAfter(uint32_t offset, uint32_t boundary = kWordSize) {
  return (0 - offset) % boundary;
}

// Aligns the cursor and makes it the place of `outer`.
[[nodiscard]] bool placeAtCursor(ndr_walk_ref& outer);

// Makes `outer` end `size` bytes after its place. When marshalling, new bytes are zero.
[[nodiscard]] bool reserve(ndr_walk_ref& outer, uint64_t size);

// The word `offset` bytes into `outer`. It must lie in the current outer reference's reservation.
[[nodiscard]] bool readWord(const ndr_walk_ref& outer, uint32_t offset, uint32_t& value);
[[nodiscard]] bool writeWord(const ndr_walk_ref& outer, uint32_t offset, uint32_t value);

}  // namespace ndr
