// The descriptions of strings. A local string ends with an element of value 0.
#pragma once

#include <cstdint>
#include <optional>

#include "smb/ndr/type_desc.h"

namespace ndr {

// UCS-2 on the wire and UTF-8 here. Up to 255 characters are sent, and any number received.
extern const ndr_type_desc s_wchar;

// The same elements on the wire and here. Up to 1024 bytes are sent, the terminator included.
extern const ndr_type_desc s_char, s_uchar;
extern const ndr_type_desc s_int8_t, s_int16_t, s_int32_t, s_int64_t;
extern const ndr_type_desc s_uint8_t, s_uint16_t, s_uint32_t, s_uint64_t;

// The wire elements of a local string and its terminator. None if it is too long or not UTF-8.
[[nodiscard]] std::optional<uint32_t> countToSend(const ndr_type_desc& type, const void* local);

// The local bytes that hold any `count` received elements and a terminator.
uint64_t sizeToReceive(const ndr_type_desc& type, uint32_t count);

}  // namespace ndr
