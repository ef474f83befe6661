/*
 * Forwards calls to an inner port and reshapes reads so that the inner port is asked for whole
 * packets. A small read goes through fetchPacket, and what it leaves over is served to later reads
 * before the inner port is asked again. Calls that drop or replace the data source also drop those
 * leftovers.
 */
#include "framework/device/packet_port.h"

#include <algorithm>

namespace KelvaneFramework::Common {

using std::chrono::milliseconds;
using enum SDevicePortStatus;

SDevicePortStatus SPacketBasedDevicePort::open() {
  return innerPort_ ? innerPort_->open() : MISUSE;
}

bool SPacketBasedDevicePort::close() {
  // Done even without an inner port; otherwise a reopened port would first serve bytes of the
  // former connection.
  clearBuffer();
  return innerPort_ && innerPort_->close();
}

SDevicePortStatus SPacketBasedDevicePort::write(std::span<const uint8_t> bytes, uint32_t& done,
                                                milliseconds timeout) {
  return innerPort_ ? innerPort_->write(bytes, done, timeout) : MISUSE;
}

SDevicePortStatus SPacketBasedDevicePort::read(std::span<uint8_t> buffer, uint32_t& done,
                                               milliseconds timeout) {
  if (!innerPort_) return MISUSE;
  // This test must also come before the division by the packet size below.
  if (packetSize_ == 0) return innerPort_->read(buffer, done, timeout);

  done = 0;
  if (readPosition_ >= packetBuffer_.size()) {
    // With packets of 512, a buffer of 1300 is cut to 1024, and an empty one stays 0.
    if (buffer.empty() || buffer.size() >= packetSize_) {
      return innerPort_->read(buffer.first(buffer.size() / packetSize_ * packetSize_), done,
                              timeout);
    }
    if (const SDevicePortStatus status = fetchPacket(timeout); status != SUCCESS) return status;
  }
  // Leftovers are not topped up: after a read of 100 from a packet of 512, a read of 1000 gets the
  // remaining 412.
  done = uint32_t(std::min(buffer.size(), packetBuffer_.size() - readPosition_));
  std::copy_n(packetBuffer_.begin() + readPosition_, done, buffer.begin());
  readPosition_ += done;
  return SUCCESS;
}

SDevicePortStatus SPacketBasedDevicePort::requestOnEndpointZero(const SControlRequest& request,
                                                                std::span<uint8_t> data,
                                                                uint32_t& done,
                                                                milliseconds timeout) {
  return innerPort_ ? innerPort_->requestOnEndpointZero(request, data, done, timeout) : MISUSE;
}

bool SPacketBasedDevicePort::purge() {
  clearBuffer();
  return innerPort_ && innerPort_->purge();
}

void SPacketBasedDevicePort::setInnerPort(ISDevicePort* port) {
  clearBuffer();
  innerPort_ = port;
}

void SPacketBasedDevicePort::setPacketSize(uint32_t size) {
  clearBuffer();
  packetBuffer_.reserve(size);
  packetSize_ = size;
}

void SPacketBasedDevicePort::clearBuffer() {
  packetBuffer_.clear();
  readPosition_ = 0;
}

SDevicePortStatus SPacketBasedDevicePort::fetchPacket(milliseconds timeout) {
  packetBuffer_.resize(packetSize_);
  readPosition_ = 0;
  uint32_t size = 0;
  const SDevicePortStatus status = innerPort_->read(packetBuffer_, size, timeout);
  // Shrinks to what arrived, as a packet may be short; after a failure nothing stays to be served.
  packetBuffer_.resize(status == SUCCESS ? size : 0);
  return status;
}

}  // namespace KelvaneFramework::Common
