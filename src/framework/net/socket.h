// Sockets whose every wait has a time limit. Each failure is logged once; only a lack of memory
// throws.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "framework/net/address.h"
#include "framework/net/net_status.h"
#include "platform/socket.h"

namespace KelvaneFramework::NetSDK {

// The sockets work between these two.
struct SSocketSystem {
  static bool DoInitialize();
  static void DoUninitialize() { platform::stopSockets(); }
};

// Belongs to one thread at a time. What needs a socket answers Misuse while there is none.
class SSocket {
 public:
  virtual ~SSocket() = default;

  // Misuse when it is open already.
  SNetStatus open(Family family) { return isOpen() ? SNetStatus::Misuse : create(family); }
  bool isOpen() const { return socket_.isOpen(); }
  void close() { socket_.close(); }

  SNetStatus canSend(std::chrono::milliseconds timeout) const;
  SNetStatus canReceive(std::chrono::milliseconds timeout) const;

  // Each waits until it can, then moves what it can at once. Receiving none with Success means that
  // the peer has closed.
  SNetStatus sendData(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout,
                      uint32_t& sent);
  SNetStatus receiveData(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                         uint32_t& received);

  SNetStatus getLocalEndpoint(SSocketAddress& local) const;
  SNetStatus getPendingError(platform::NetResult& pending);
  SNetStatus setBlocking(bool blocking);

 protected:
  virtual SNetStatus create(Family family) = 0;
  SNetStatus createSocket(Family family, platform::Transport transport);
  platform::NetResult waitUntilWritable(std::chrono::milliseconds timeout) const;

  platform::Socket socket_;
};

class SStreamSocket final : public SSocket {
 public:
  // Opens the socket if need be. Leaves it blocking, or closed after a failure.
  SNetStatus connect(const SSocketAddress& peer, std::chrono::milliseconds timeout);

 private:
  SNetStatus create(Family family) override {
    return createSocket(family, platform::Transport::Tcp);
  }
  SNetStatus establish(const SSocketAddress& peer, std::chrono::milliseconds timeout);
};

}  // namespace KelvaneFramework::NetSDK
