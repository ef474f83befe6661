// The framework's start and stop.
#pragma once

#include <array>
#include <cstddef>

#include "framework/use_count.h"

namespace KelvaneFramework {

// Starts and stops the framework's services. Only the host's thread calls it.
class SInit {
 public:
  // In the order of their start.
  enum ServiceId : size_t { Crypto, Xml, Sockets, Snmp, Usb, Http, Ftp, Smb, Mdns, kServiceCount };

  struct Service {
    const char* name;  // as the message of its failure has it
    bool (*start)();
    void (*stop)();
  };
  using Services = std::array<Service, kServiceCount>;

  // The one that the process shares, with the services of realServices().
  static SInit& instance();
  static const Services& realServices();

  explicit SInit(const Services& services) : services_(services) {}

  // The first user starts the services and the last stops them. A start that fails is logged, stops
  // what it had started, and needs no release.
  bool acquire() {
    return users_.acquire([this] { return DoInitialize(); });
  }
  void release() {
    users_.release([this] { DoUninitialize(); });
  }

  bool DoInitialize();
  void DoUninitialize();

 private:
  bool acquireService(size_t id);
  void releaseService(size_t id) { serviceUsers_[id].release(services_[id].stop); }

  Services services_;
  std::array<UseCount, kServiceCount> serviceUsers_;
  UseCount users_;
};

}  // namespace KelvaneFramework
