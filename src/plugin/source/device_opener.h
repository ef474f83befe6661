#pragma once

#include <list>
#include <memory>

#include "framework/device/device.h"
#include "plugin/outcome.h"

namespace plugin {

// Opens devices on a thread, since a connection may take a minute and cannot be interrupted, while
// the host's cancel must be honoured at once. For the host's thread.
class DeviceOpener {
 public:
  using Device = KelvaneFramework::Common::SDevice;
  using DeviceInfo = KelvaneFramework::Common::ISDeviceInfo;

  DeviceOpener();
  ~DeviceOpener();

  // `device` is set only for Done; Failed has written its error key. A cancelled attempt goes on by
  // itself, and closes its device if it gets one.
  Outcome open(std::unique_ptr<const DeviceInfo> info, std::unique_ptr<Device>& device);

  // Waits for the cancelled attempts, which need the framework.
  void joinAll();

 private:
  class Attempt;

  std::list<Attempt> attempts_;
};

}  // namespace plugin
