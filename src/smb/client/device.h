// The emulated character device "smbdev", through which everything in the client is reached. Each
// minor holds at most one circuit and one share. Any thread may call at any time, also while
// another sleeps in a command on the same minor, and while the client is down.
#pragma once

#include "smb/client/device_records.h"
#include "smb/client/device_switch.h"
#include "smb/port/error.h"

namespace smb {

// Opening minor 0, or one that does not exist, creates the lowest free minor and answers Busy; the
// caller then opens that. Busy also for a minor that is open, NoDevice when there is none to be
// had.
Error smb_device_open(DeviceNumber number);

// Both answer NoSuchAddress for a minor that does not exist, BadDescriptor for one that is not
// open.
Error smb_device_close(DeviceNumber number);
Error smb_device_control(DeviceNumber number, Control command, void* argument);

// Says whether the minor's share is worth restoring when its connection breaks; at first it is not.
// No control command does this.
Error markShareInUse(DeviceNumber number, bool inUse);

enum class ModuleEvent { Load, Unload };

// For the client's start and stop. The unload refuses new opens, and waits for however long it
// takes until the callers have let go of every circuit.
Error smb_device_load(ModuleEvent event);

}  // namespace smb
