#pragma once

#include <cstdint>

namespace mdns {

// What the responder's operations answer and its callbacks are told. Kept from the formatter, which
// misreads an attribute on an enumeration that is not scoped.
// clang-format off
enum [[nodiscard]] Status : int32_t {
  StatusOk = 0,
  StatusWaiting = 1,
  StatusUnknown = -65537,
  StatusNoSuchName = -65538,
  StatusNoMemory = -65539,
  StatusBadParameter = -65540,
  StatusBadReference = -65541,
  StatusUnsupported = -65544,
  StatusNoCache = -65546,
  StatusAlreadyRegistered = -65547,
  StatusNameConflict = -65548,
  StatusInvalid = -65549,
  StatusRefused = -65553,
  StatusNoSuchRecord = -65554,
  StatusBadTime = -65559,
  StatusBadSignature = -65560,
  StatusBadKey = -65561,
  StatusTransient = -65562,
  StatusNotRunning = -65563,
  StatusMappingUnsupported = -65564,
  StatusMappingDisabled = -65565,
  StatusConnectionPending = -65787,
  StatusConnectionFailed = -65788,
  StatusConnected = -65789,
  StatusGrowCache = -65790,
  StatusMemoryFree = -65792,  // the record or service is its owner's again
};
// clang-format on

}  // namespace mdns
