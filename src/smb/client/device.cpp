/*
 * Serves opens, closes and control commands on numbered minors, whose records sit in one table
 * that the load creates and the unload frees. An open of the clone minor only makes a new record,
 * and a further open, of the new minor, claims it. Commands then go to runCommand, and a close
 * takes the record out of the table and ends its session. Opens, closes, load and unload take the
 * device mutex and then the global lock; commands take the global lock alone.
 */
#include "smb/client/device.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "primitives/immortal.h"
#include "smb/client/connections.h"
#include "smb/client/device_commands.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

constexpr DeviceNumber kMinorMask = 0xFFFFFF;
constexpr size_t kMinorCount = 1024;
constexpr DeviceNumber kCloneMinor = 0;

// cdevsw_add keeps the address of this table, so it has to outlive the registration.
constexpr cdevsw kOperations = {smb_device_open, smb_device_close, smb_device_control};

struct Driver {
  // A command that sleeps shares its record, which so survives a close.
  std::array<std::shared_ptr<Device>, kMinorCount> minors;
  int major = kNoMajor;
  bool unloading = false;
};

// Null while the device is not loaded. It changes only under the device mutex as well.
constinit Driver* driver KF_GUARDED_BY(globalLock()) KF_PT_GUARDED_BY(globalLock()) = nullptr;

lck_mtx& deviceMutex() {
  static primitives::Immortal<ReadyMutex> mutex;
  return *mutex;
}

// Keeps opens, closes, the load and the unload apart even while they sleep.
class [[nodiscard]] KF_SCOPED_CAPABILITY DeviceLock {
 public:
  // The order matters: a holder of the mutex may sleep and then need the global lock back, which
  // it would never get from a thread that held that lock while waiting for the mutex.
  DeviceLock() KF_ACQUIRE(deviceMutex(), globalLock()) {
    lck_mtx_lock(deviceMutex());
    lck_mtx_lock(globalLock());
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock() KF_RELEASE() {
    lck_mtx_unlock(globalLock());
    lck_mtx_unlock(deviceMutex());
  }
};

Error findOpen(DeviceNumber number, std::shared_ptr<Device>& device) KF_REQUIRES(globalLock()) {
  // 0x01000005 is minor 5. The clone minor has a record but is never open, so here it ends in
  // BadDescriptor.
  const DeviceNumber minor = number & kMinorMask;
  if (driver && minor < kMinorCount) device = driver->minors[minor];
  if (!device) return Error::NoSuchAddress;
  return device->open ? Error::None : Error::BadDescriptor;
}

Error createMinor() KF_REQUIRES(globalLock()) {
  // Slot 0 is taken from the load on, so the search yields 1 to 1023. With 1 and 2 in use it fills
  // 3.
  const auto slot = std::ranges::find(driver->minors, std::shared_ptr<Device>());
  if (slot == driver->minors.end()) {
    debugPrint("smb: %d minor devices!", kMinorCount);
    return Error::NoDevice;
  }
  *slot = std::make_shared<Device>();
  return Error::Busy;
}

Error load() {
  const DeviceLock lock;
  if (driver) return Error::Busy;
  // Both allocations come before the start, so one that throws leaves nothing to undo.
  auto loaded = std::make_unique<Driver>();
  loaded->minors[kCloneMinor] = std::make_shared<Device>();
  smb_sm_start();
  loaded->major = cdevsw_add(kNoMajor, kOperations);
  if (loaded->major == kNoMajor) {
    debugPrint("!ERROR! %s: smb: cdevsw_add", "smb_device_load");
    // No circuit can exist yet.
    static_cast<void>(smb_sm_done());
    return Error::Busy;
  }
  driver = loaded.release();
  return Error::None;
}

bool tryToUnload() {
  const DeviceLock lock;
  if (!driver) return true;
  // Stays set when this attempt fails, so opens are refused between attempts while closes still
  // work.
  driver->unloading = true;
  if (failed(smb_sm_done())) return false;
  if (cdevsw_remove(driver->major) == kNoMajor) {
    debugPrint("!ERROR! %s: smb: cdevsw_remove failed", "smb_device_load");
  }
  delete std::exchange(driver, nullptr);
  return true;
}

}  // namespace

Error smb_device_open(DeviceNumber number) {
  const DeviceLock lock;
  const DeviceNumber minor = number & kMinorMask;
  if (!driver || driver->unloading || minor >= kMinorCount) return Error::NoDevice;
  Device* device = driver->minors[minor].get();
  if (!device || minor == kCloneMinor) {
    return orOutOfMemory([]() KF_REQUIRES(globalLock()) { return createMinor(); });
  }
  return std::exchange(device->open, true) ? Error::Busy : Error::None;
}

Error smb_device_close(DeviceNumber number) {
  const DeviceLock lock;
  std::shared_ptr<Device> device;
  if (const Error error = findOpen(number, device); failed(error)) return error;
  // Done before closeSession, which may sleep: a command that wakes meanwhile finds the minor
  // closed and gives back what it was about to bind.
  device->open = false;
  driver->minors[number & kMinorMask].reset();
  closeSession(*device, Context{});
  return Error::None;
}

Error smb_device_control(DeviceNumber number, Control command, void* argument) {
  const Locked lock(globalLock());
  std::shared_ptr<Device> device;
  if (const Error error = findOpen(number, device); failed(error)) return error;
  return orOutOfMemory(
      [&]() KF_REQUIRES(globalLock()) { return runCommand(*device, command, argument); });
}

Error markShareInUse(DeviceNumber number, bool inUse) {
  const Locked lock(globalLock());
  std::shared_ptr<Device> device;
  if (const Error error = findOpen(number, device); failed(error)) return error;
  if (!device->share) return Error::NotConnected;
  // A flag, not a count: one false undoes repeated trues.
  device->share->mountCount = inUse ? 1 : 0;
  return Error::None;
}

Error smb_device_load(ModuleEvent event) {
  if (event == ModuleEvent::Load) return orOutOfMemory(load);
  if (event != ModuleEvent::Unload) return Error::InvalidArgument;
  // The closes that it waits for need the device mutex.
  while (!tryToUnload()) {
    const Locked lock(globalLock());
    awaitEndOfCircuit();
  }
  return Error::None;
}

}  // namespace smb
