#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "smb/client/device_records.h"

namespace smb {

// The memory that a field of a caller's record points to; none for a null address.
inline std::span<uint8_t> callerMemory(Address& field, size_t size) {
  const auto pointer = uintptr_t(field);
  field = pointer;
  return {reinterpret_cast<uint8_t*>(pointer), pointer ? size : 0};
}

}  // namespace smb
