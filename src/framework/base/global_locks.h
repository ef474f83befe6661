// The framework's process-wide locks. They outlive every thread, also while the process exits.
// What one guards is marked with it, as in KF_GUARDED_BY(globalLock<GlobalLock::Snmp>()).
#pragma once

#include "framework/base/critical_section.h"
#include "primitives/immortal.h"

namespace KelvaneFramework {

enum class GlobalLock {
  Loggers,
  DeviceManagerPort,  // opening and closing
  Snmp,               // start and stop
  Responder,          // start and stop
  Cryptography,       // every call into the cryptographic interface
  HttpLibrary,        // start and stop
};

template <GlobalLock>
SCriticalSection* globalLock() {
  static primitives::Immortal<SCriticalSection> section;
  return &*section;
}

}  // namespace KelvaneFramework
