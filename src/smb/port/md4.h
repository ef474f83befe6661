#pragma once

#include <array>
#include <cstdint>

#include "smb/port/bytes.h"

namespace smb {

// The MD4 digest (RFC 1320), of which Windows makes its password hashes.
std::array<uint8_t, 16> md4(ByteView message);

}  // namespace smb
