// A stand-in for the device-manager library through which USB scanners are reached. Its device is
// the simulated scanner at the IPv4 address that the id text gives, or else at 127.0.0.1.
//
// It holds one device for each process. Results other than 0 mean success, but for kTimedOut; the
// reason of a failure is the thread's last error code.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

#include "simulator/device_manager/sockets.h"
#include "simulator/wire.h"

namespace {

using namespace simulator::sockets;

constexpr uint32_t kFailed = 0;
constexpr uint32_t kDone = 1;
constexpr uint32_t kTimedOut = 997;

std::atomic<bool> acquired = false;
std::atomic<Socket> device = kNoSocket;
std::atomic<int> timeoutMs = 5000;

template <typename Move>
uint32_t transfer(short readiness, uint32_t size, uint32_t* moved, const Move& move) {
  *moved = 0;
  if (device == kNoSocket) return kFailed;
  if (size == 0) return kDone;

  const int ready = await(device, readiness, timeoutMs);
  if (ready <= 0) return ready == 0 ? kTimedOut : kFailed;
  const auto count = move(static_cast<int>(std::min<uint32_t>(size, INT_MAX)));
  if (count <= 0) return kFailed;
  *moved = static_cast<uint32_t>(count);
  return kDone;
}

}  // namespace

extern "C" {

QVDEVM_EXPORT uint32_t PortAcquire(uint8_t /*flags*/) {
  if (!acquired) acquired = startSockets();
  return acquired ? kDone : kFailed;
}

QVDEVM_EXPORT uint32_t PortRelease(uint8_t /*flags*/) {
  if (!acquired.exchange(false)) return kFailed;
  stopSockets();
  return kDone;
}

QVDEVM_EXPORT uint32_t DeviceOpen(uint32_t /*select*/, uint32_t /*port*/, uint16_t /*vendorId*/,
                                  uint16_t /*productId*/, const char* id) {
  if (!acquired || device != kNoSocket) return kFailed;
  sockaddr_in scanner{};
  scanner.sin_family = AF_INET;
  scanner.sin_port = htons(simulator::kPort);
  if (!id || inet_pton(AF_INET, id, &scanner.sin_addr) != 1) {
    scanner.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }

  const Socket link = socket(AF_INET, kStream, 0);
  if (link == kNoSocket) return kFailed;
  if (connect(link, reinterpret_cast<const sockaddr*>(&scanner), sizeof scanner) != 0) {
    closeKeepingError(link);
    return kFailed;
  }
  const int on = 1;
  setsockopt(link, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  device = link;
  return kDone;
}

QVDEVM_EXPORT uint32_t DeviceClose(uint32_t /*port*/) {
  const Socket link = device.exchange(kNoSocket);
  if (link == kNoSocket) return kFailed;
  closeKeepingError(link);
  return kDone;
}

QVDEVM_EXPORT uint32_t SetDeviceTimeout(uint32_t milliseconds) {
  timeoutMs = static_cast<int>(std::min<uint32_t>(milliseconds, INT_MAX));
  return kDone;
}

QVDEVM_EXPORT uint32_t DeviceWrite(const void* bytes, uint32_t size, uint32_t* written) {
  return transfer(POLLOUT, size, written, [&](int count) {
    return send(device, static_cast<const char*>(bytes), count, kSendFlags);
  });
}

QVDEVM_EXPORT uint32_t DeviceRead(void* buffer, uint32_t size, uint32_t* read) {
  return transfer(POLLIN, size, read,
                  [&](int count) { return recv(device, static_cast<char*>(buffer), count, 0); });
}

}  // extern "C"
