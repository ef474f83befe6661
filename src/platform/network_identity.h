// Who this machine is on the network. Sockets must have been started.
#pragma once

#include <string>
#include <vector>

#include "platform/socket.h"

namespace platform {

struct InterfaceAddress {
  Endpoint address;
  Endpoint mask;
  bool up = false;
  bool loopback = false;
  bool pointToPoint = false;
};

// In the system's order. Empty when there is none or the system does not tell.
std::vector<InterfaceAddress> ipv4Interfaces();

// Empty when the system does not tell.
std::string hostName();

}  // namespace platform
