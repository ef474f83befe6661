#include "framework/device/device.h"

#include <new>

#include "framework/device/device_impl.h"

namespace KelvaneFramework::Common {

using enum SDevicePortStatus;

SDevice::SDevice() : impl_(new (std::nothrow) Inner::SDeviceImpl(nullptr)) {}

SDevice::~SDevice() = default;

SDevicePortStatus SDevice::open(const ISDeviceInfo& info) {
  return impl_ ? impl_->open(info) : UNKNOWN;
}

bool SDevice::isOpen() const { return impl_ && impl_->isOpen(); }

bool SDevice::close() { return impl_ && impl_->close(); }

SDevicePortStatus SDevice::write(std::span<const SDeviceBuffer> buffers, uint32_t& written,
                                 bool withRetries) {
  written = 0;
  return impl_ ? impl_->write(buffers, written, withRetries) : UNKNOWN;
}

SDevicePortStatus SDevice::writeRead(std::span<const SDeviceBuffer> buffers,
                                     std::span<uint8_t> reply, uint32_t& read, bool withRetries) {
  read = 0;
  return impl_ ? impl_->writeRead(buffers, reply, read, withRetries) : UNKNOWN;
}

SDevicePortStatus SDevice::requestOnEndPointZero(const SControlRequest& request,
                                                 std::span<uint8_t> data, uint32_t& transferred,
                                                 std::chrono::milliseconds timeout,
                                                 bool withRetries) {
  transferred = 0;
  return impl_ ? impl_->requestOnEndPointZero(request, data, transferred, timeout, withRetries)
               : UNKNOWN;
}

bool SDevice::setErrorRetryCount(uint32_t count) {
  return impl_ && impl_->setErrorRetryCount(count);
}

ISDeviceCallback* SDevice::getCallback() const { return impl_ ? impl_->getCallback() : nullptr; }

}  // namespace KelvaneFramework::Common
