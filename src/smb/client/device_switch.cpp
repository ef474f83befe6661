/*
 * Keeps one registered table of device operations under the global lock: cdevsw_add stores it when
 * the place is free, cdevsw_lookup hands it out, and cdevsw_remove empties the place.
 */
#include "smb/client/device_switch.h"

#include "smb/port/kernel.h"

namespace smb {
namespace {

constexpr int kMajor = 100;

constinit const cdevsw* registered = nullptr;

}  // namespace

int cdevsw_add(int wanted, const cdevsw& operations) {
  const Locked lock(globalLock());
  if (wanted != kNoMajor || registered) return kNoMajor;
  registered = &operations;
  return kMajor;
}

int cdevsw_remove(int major) {
  const Locked lock(globalLock());
  if (major != kMajor || !registered) return kNoMajor;
  registered = nullptr;
  return kMajor;
}

Error cdevsw_lookup(const cdevsw** operations, int* major) {
  const Locked lock(globalLock());
  if (!registered) return Error::NoDevice;
  // A caller may pass null for what it does not need.
  if (operations) *operations = registered;
  if (major) *major = kMajor;
  return Error::None;
}

}  // namespace smb
