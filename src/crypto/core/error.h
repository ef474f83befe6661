// What the functions of the cryptographic core answer.
#pragma once

#include <cstdint>

namespace crypto {

// Unscoped, so that a failure is passed on with `if (const Error error = step()) return error;`.
// Version 14 of clang-format takes the attribute for the start of a braced value.
// clang-format off
enum [[nodiscard]] Error : int32_t {
  PAXE_OK = 0,
  PAXE_ERR_FAILED = -3000,
  PAXE_ERR_MEMORY = -3001,
  PAXE_ERR_NULL = -3002,      // a container, a context or a buffer is missing
  PAXE_ERR_INVALID = -3003,   // a size, a value, an id or an encoded block is not acceptable
  PAXE_ERR_TOO_LONG = -3004,  // for the modulus, or for the padding
  PAXE_ERR_VERIFY = -3011,
  PAXE_ERR_NO_INVERSE = -3012,
  PAXE_ERR_NEGATIVE = -3013,
  PAXE_ERR_INFINITY = -3014,
  PAXE_ERR_CAPACITY = -3015,  // a number does not fit its destination
};
// clang-format on

}  // namespace crypto
