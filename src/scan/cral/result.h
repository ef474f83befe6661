#pragma once

#include <cstdint>

namespace KelvaneFramework::CrALSDK {

// What every operation of the cryptographic session layer answers with. None throws.
enum class SCrALResult : uint32_t { SUCCESS, UNKNOWN, MISUSE, NOT_SUPPORTED, INVALID_PARAMETER };

// The enumerator's name; "UNDEFINED" for any other value.
const char* SCrALResultToText(SCrALResult result);

}  // namespace KelvaneFramework::CrALSDK
