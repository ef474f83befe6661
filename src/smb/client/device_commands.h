// The control commands of one minor of the device: what each requires, and what it does.
#pragma once

#include "smb/client/circuit.h"

namespace smb {

// It holds one use of its circuit and of its share.
// Its commands, its close and the device's entry points touch it under the global lock.
struct Device {
  Circuit* circuit KF_GUARDED_BY(globalLock()) = nullptr;
  Share* share KF_GUARDED_BY(globalLock()) = nullptr;
  ConnectOptions connectOptions KF_GUARDED_BY(globalLock());
  bool open KF_GUARDED_BY(globalLock()) = false;
  bool cancelled KF_GUARDED_BY(globalLock()) = false;
};

// NoDevice for a command that is unknown.
Error runCommand(Device& device, Control command, void* argument) KF_REQUIRES(globalLock());

// Lets go of the share and the circuit.
void closeSession(Device& device, const Context& context) KF_REQUIRES(globalLock());

}  // namespace smb
