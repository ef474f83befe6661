// The ports of a USB scanner, which is reached through the maker's device-manager library.
#pragma once

#include "framework/base/global_locks.h"
#include "framework/device/device_info.h"
#include "framework/device/packet_port.h"
#include "platform/shared_library.h"

namespace KelvaneFramework::Common::DM {

// Held for the whole of each open and close of every port below, as the library serves one device
// for the whole process.
inline SCriticalSection* portLock()
    KF_RETURN_CAPABILITY(globalLock<GlobalLock::DeviceManagerPort>()) {
  return globalLock<GlobalLock::DeviceManagerPort>();
}

// The library holds one device for the whole process: while one of these ports has it, every other
// answers MISUSE to open. A port whose open failed half-way has it until its close.
class SDMDevicePort final : public ISDevicePort {
 public:
  explicit SDMDevicePort(const SDMDeviceInfo& info);
  ~SDMDevicePort() override;

  bool release() override;
  SDevicePortStatus open() override;
  bool isOpen() const override { return acquired_ && opened_; }
  bool close() override;

  SDevicePortStatus write(std::span<const uint8_t> bytes, uint32_t& done,
                          std::chrono::milliseconds timeout) override;
  SDevicePortStatus read(std::span<uint8_t> buffer, uint32_t& done,
                         std::chrono::milliseconds timeout) override;
  SDevicePortStatus requestOnEndpointZero(const SControlRequest&, std::span<uint8_t>, uint32_t&,
                                          std::chrono::milliseconds) override;

 private:
  // The library's functions answer 0 for a failure.
  struct EntryPoints {
    uint32_t (*DeviceOpen)(uint32_t select, uint32_t port, uint16_t vendorId, uint16_t productId,
                           const char* id);
    uint32_t (*DeviceClose)(uint32_t port);
    uint32_t (*DeviceRead)(void* buffer, uint32_t size, uint32_t* done);
    uint32_t (*DeviceWrite)(const void* bytes, uint32_t size, uint32_t* done);
    uint32_t (*SetDeviceTimeout)(uint32_t milliseconds);
    uint32_t (*PortAcquire)(uint8_t flags);
    uint32_t (*PortRelease)(uint8_t flags);
  };

  // The steps of open and close.
  bool closeHeld() KF_REQUIRES(portLock());
  void acquirePort() KF_REQUIRES(portLock());
  void openDevice() KF_REQUIRES(portLock());
  void closeDevice() KF_REQUIRES(portLock());
  void releasePort() KF_REQUIRES(portLock());

  void loadDM();
  bool holdsPort() const { return acquired_ || opened_; }
  void setTimeout(std::chrono::milliseconds timeout);

  SDMDeviceInfo info_;
  platform::SharedLibrary library_;
  EntryPoints dm_ = {};
  std::chrono::milliseconds libraryTimeout_{0};
  bool acquired_ = false;
  bool opened_ = false;
};

// The port that an SDMDeviceInfo makes.
class SPacketBasedDMDevicePort final : public SPacketBasedDevicePort {
 public:
  explicit SPacketBasedDMDevicePort(const SDMDeviceInfo& info);

  bool release() override;

 private:
  SDMDeviceInfo info_;
  SDMDevicePort port_;
};

}  // namespace KelvaneFramework::Common::DM
