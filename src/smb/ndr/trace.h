// The lines of a stream's trace, such as
//   MI 03 ... OUTER-STRING[0]    put 2@16  = 61 00
// which give mode, direction, depth, the value's name and what is done with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "smb/ndr/stream.h"

namespace ndr {

// Hands a line to the stream's sink, if it has one. The message is cut at 127 characters.
[[gnu::format(printf, 3, 4)]] void trace(const ndr_wire_stream& stream, const ndr_walk_ref* ref,
                                         const char* format, ...);

std::string hexDump(std::span<const uint8_t> bytes);

}  // namespace ndr
