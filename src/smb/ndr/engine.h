// Converts between local structures and NDR data. One walk serves both ways: the stream's mode says
// whether local data is written into the PDU, or read out of it into memory from the stream's heap.
//
//   ndr_walk_ref call{.owner_stream = stream.get(), .wire_type = &srvsvc_interface,
//                     .local_addr = &parameters, .selector = operationNumber};
//   if (!srvsvc_interface.walk(call)) return stream->fail_code;
//
// Every walk returns false after it has left its failure on the stream. Nothing is undone then: the
// PDU and the local data stay partly filled, and the stream needs a reset before its next walk.
#pragma once

#include <cstdint>

#include "smb/ndr/stream.h"
#include "smb/ndr/walk_ref.h"

namespace ndr {

// The parameters of an operation, or a value of any other type as one top-level value.
[[nodiscard]] bool ndr_walk_operation(ndr_walk_ref& ref);

// One value at the cursor, followed by all that it points to.
[[nodiscard]] bool ndr_walk_top(const ndr_walk_ref& parameter);

// One member, element or value in its place, which must be reserved. Referents are only queued.
[[nodiscard]] bool ndr_walk_inner(ndr_walk_ref& ref);

// The queued referents from `queue_current` on, each followed by its own.
[[nodiscard]] bool ndr_walk_queue(ndr_wire_stream& stream);

// One element of an array or string, kept at `local`.
[[nodiscard]] bool walkElement(const ndr_walk_ref& array, const ndr_type_desc& type, uint32_t index,
                               void* local);

// The first `count` elements that lie side by side at the array's local address.
[[nodiscard]] bool walkElements(const ndr_walk_ref& array, const ndr_type_desc& type,
                                uint32_t count);

}  // namespace ndr
