// The descriptions of characters and integers.
#pragma once

#include "smb/ndr/type_desc.h"

namespace ndr {

extern const ndr_type_desc _char, _uchar, _wchar;
extern const ndr_type_desc _int8_t, _int16_t, _int32_t, _int64_t;
extern const ndr_type_desc _uint8_t, _uint16_t, _uint32_t, _uint64_t;

}  // namespace ndr
