/*
 * Opens a device on a thread of its own while the caller polls for a cancel. One mutex guards the
 * result and the mark that the caller has gone, so an opened device either reaches the caller or
 * is closed by the attempt. Abandoned attempts stay in the list until a later open() finds them
 * ended or joinAll() waits for them.
 */
#include "plugin/source/device_opener.h"

#include <thread>
#include <utility>

#include "platform/clock.h"
#include "plugin/glue/cancel.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/failures.h"
#include "primitives/mutex.h"

namespace plugin {
namespace {

using KelvaneFramework::Common::SDevicePortStatus;

constexpr std::pair<SDevicePortStatus, const char*> kPortStatusKeys[] = {
    {SDevicePortStatus::MISUSE, error_key::kKfMisuse},
    {SDevicePortStatus::NOT_SUPPORTED, error_key::kKfNotSupported},
    {SDevicePortStatus::ACCESS_ERROR, error_key::kKfAccessError},
    {SDevicePortStatus::TIMEOUT, error_key::kKfTimeout},
    {SDevicePortStatus::IO_ERROR, error_key::kKfIoError},
};

// Null for SUCCESS.
const char* errorKeyOf(SDevicePortStatus status) {
  // A status that is neither listed nor SUCCESS becomes the unknown error.
  for (const auto& [known, key] : kPortStatusKeys) {
    if (known == status) return key;
  }
  return status == SDevicePortStatus::SUCCESS ? nullptr : error_key::kKfUnknownError;
}

}  // namespace

class DeviceOpener::Attempt {
 public:
  explicit Attempt(std::unique_ptr<const DeviceInfo> info)
      : info_(std::move(info)), thread_(&Attempt::OpenDeviceThread, this) {}
  // Blocks for as long as the device's open() still runs.
  ~Attempt() { thread_.join(); }

  Outcome await(std::unique_ptr<Device>& device) KF_EXCLUDES(mutex_) {
    primitives::MutexLock lock(mutex_);
    const auto ended = [this]() KF_REQUIRES(mutex_) { return hasEnded_; };
    // Each wait that times out without a result is followed by one look at the cancel flag.
    while (!platform::waitFor(ended_, lock, kCancelPollInterval, ended)) {
      abandoned_ = Canceled();
      if (abandoned_) return Outcome::Cancelled;
    }
    if (errorKey_) return failWith(errorKey_);
    // Taken out before the last look for a cancel, so that a device that came too late is closed
    // on return.
    std::unique_ptr<Device> opened = std::move(device_);
    if (Canceled()) return Outcome::Cancelled;
    device = std::move(opened);
    return Outcome::Done;
  }

  bool hasEnded() KF_EXCLUDES(mutex_) {
    const primitives::MutexLock lock(mutex_);
    return hasEnded_;
  }

 private:
  void OpenDeviceThread() KF_EXCLUDES(mutex_) {
    // Declared before the lock below, so an unwanted device is closed after the mutex is released
    // and holds up nobody who needs it.
    std::unique_ptr<Device> device;  // closed as it is destroyed
    // Stands unless open() returns, so any exception caught below is reported as this.
    const char* errorKey = error_key::kNoMemory;
    try {
      device = std::make_unique<Device>();
      errorKey = errorKeyOf(device->open(*info_));
    } catch (const std::exception&) {
    }

    const primitives::MutexLock lock(mutex_);
    if (!abandoned_ && !errorKey) device_ = std::move(device);
    errorKey_ = errorKey;
    hasEnded_ = true;
    ended_.notify_one();
  }

  const std::unique_ptr<const DeviceInfo> info_;

  primitives::Mutex mutex_;
  primitives::CondVar ended_;
  bool hasEnded_ KF_GUARDED_BY(mutex_) = false;
  bool abandoned_ KF_GUARDED_BY(mutex_) = false;
  const char* errorKey_ KF_GUARDED_BY(mutex_) = nullptr;
  std::unique_ptr<Device> device_ KF_GUARDED_BY(mutex_);

  // Last, so that all that the thread uses is initialised before it starts.
  std::thread thread_;
};

DeviceOpener::DeviceOpener() = default;
DeviceOpener::~DeviceOpener() = default;

Outcome DeviceOpener::open(std::unique_ptr<const DeviceInfo> info,
                           std::unique_ptr<Device>& device) {
  // The list never moves its elements, which the running threads point to.
  const Outcome outcome = attempts_.emplace_back(std::move(info)).await(device);
  // Removes this attempt unless it was abandoned while still running, and any earlier one that has
  // ended since. Their joins are short, as hasEnded_ is set at the end of the thread's work.
  attempts_.remove_if([](Attempt& attempt) { return attempt.hasEnded(); });
  return outcome;
}

void DeviceOpener::joinAll() { attempts_.clear(); }

}  // namespace plugin
