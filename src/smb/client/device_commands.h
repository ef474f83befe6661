// The control commands of one minor of the device: what each requires, and what it does.
#pragma once

#include "smb/client/circuit.h"

namespace smb {

// It holds one use of its circuit and of its share.
struct Device {
  Circuit* circuit = nullptr;
  Share* share = nullptr;
  ConnectOptions connectOptions;
  bool open = false;
  bool cancelled = false;
};

// NoDevice for a command that is unknown.
Error runCommand(Device& device, Control command, void* argument);

// Lets go of the share and the circuit.
void closeSession(Device& device, const Context& context);

}  // namespace smb
