#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "framework/base/shared_ptr.h"
#include "framework/base/tick_timer.h"
#include "framework/device/device.h"

namespace KelvaneFramework::Common::Inner {

// The work behind SDevice, whose header describes it. The byte counts come in as zero. Its lines in
// the log carry the names of SDevice's operations, which its users call.
class SDeviceImpl : private SNoncopyable {
 public:
  explicit SDeviceImpl(ISDeviceCallback* callback) : callback_(callback) {}
  ~SDeviceImpl() { close(); }

  SDevicePortStatus open(const ISDeviceInfo& info);
  bool isOpen() const { return broken_ || (port_ && port_->isOpen()); }
  bool close();

  SDevicePortStatus write(std::span<const SDeviceBuffer> buffers, uint32_t& written,
                          bool withRetries);
  SDevicePortStatus writeRead(std::span<const SDeviceBuffer> buffers, std::span<uint8_t> reply,
                              uint32_t& received, bool withRetries);
  SDevicePortStatus requestOnEndPointZero(const SControlRequest& request, std::span<uint8_t> data,
                                          uint32_t& transferred, std::chrono::milliseconds timeout,
                                          bool withRetries);

  bool setErrorRetryCount(uint32_t count);
  ISDeviceCallback* getCallback() const { return callback_; }

 private:
  // One call of the three transfers, from its first byte to its last.
  struct Transfer {
    const char* operation;  // for the log
    uint32_t retries;
    uint32_t bytesInAll;
    uint32_t bytesDone = 0;
    STickTimer timer;
  };

  SDevicePortStatus readiness() const;
  Transfer beginTransfer(const char* operation, size_t bytesInAll, bool withRetries) const;
  SDevicePortStatus write(std::span<const SDeviceBuffer> buffers, Transfer& transfer);
  SDevicePortStatus read(std::span<uint8_t> buffer, Transfer& transfer);
  SDevicePortStatus repeat(Transfer& transfer, const char* kind, auto isDone, auto announce,
                           auto attempt);
  bool mayGoOn(const Transfer& transfer, SDevicePortStatus status) const;

  ISDevicePort* port_ = nullptr;  // owned; null when closed or broken
  bool broken_ = false;
  SDeviceOpenParameters parameters_;
  ISDeviceCallback* const callback_;
};

}  // namespace KelvaneFramework::Common::Inner
