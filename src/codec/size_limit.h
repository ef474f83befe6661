#pragma once

#include <cstdint>

namespace codec {

// No decoded image has more bytes than this, whatever its header claims.
inline constexpr uint64_t kMaxDecodedSize = 0x0FFFFFFF;

}  // namespace codec
