// Where the one character device registers its operations. These take the global lock themselves.
#pragma once

#include <cstdint>

#include "smb/client/device_records.h"
#include "smb/port/error.h"

namespace smb {

// The major number in the top 8 bits, which are not looked at, and the minor in the others.
using DeviceNumber = uint32_t;

struct cdevsw {
  Error (*open)(DeviceNumber);
  Error (*close)(DeviceNumber);
  Error (*control)(DeviceNumber, Control, void*);
};

constexpr int kNoMajor = -1;

// The major number that the operations now have. kNoMajor when others are registered, or when
// `wanted` is not kNoMajor: the number cannot be chosen.
int cdevsw_add(int wanted, const cdevsw& operations);

// `major`, or kNoMajor when nothing is registered under it.
int cdevsw_remove(int major);

// The device's operations and major number, or NoDevice when there are none. Either may be null.
Error cdevsw_lookup(const cdevsw** operations, int* major);

}  // namespace smb
