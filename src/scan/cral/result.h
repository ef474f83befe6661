#pragma once

#include <cstdint>

namespace KelvaneFramework::CrALSDK {

// What every operation of the cryptographic session layer answers with. None throws.
// Version 14 of clang-format takes the attribute for the start of a braced value.
// clang-format off
enum class [[nodiscard]] SCrALResult : uint32_t {
  SUCCESS, UNKNOWN, MISUSE, NOT_SUPPORTED, INVALID_PARAMETER
};
// clang-format on

// The enumerator's name; "UNDEFINED" for any other value.
const char* SCrALResultToText(SCrALResult result);

}  // namespace KelvaneFramework::CrALSDK
