// Turns the two forms in which a server reports failure into the client's error numbers.
#pragma once

#include <cstdint>

#include "smb/port/error.h"

namespace smb {

enum class DosClass : uint8_t { Success, Dos, Server, Hardware };

struct DosError {
  DosClass errorClass = DosClass::Success;
  uint16_t code = 0;

  bool operator==(const DosError&) const = default;
};

constexpr DosError kDosAccessDenied = {DosClass::Dos, 5};
constexpr DosError kDosMoreData = {DosClass::Dos, 234};

// The reply is good as far as it goes.
constexpr uint32_t kStatusBufferOverflow = 0x80000005;

// Reads a header's status field in its DOS form.
constexpr DosError dosErrorIn(uint32_t status) {
  return {DosClass(uint8_t(status)), uint16_t(status >> 16)};
}

// Both may answer MoreData.
Error smb_maperror(DosError error);
Error smb_maperr32(uint32_t status);

}  // namespace smb
