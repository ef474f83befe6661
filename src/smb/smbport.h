// Start and stop of the SMB client. While it is up it has one thread and two loopback sockets, and
// is used through smb/client/device.h. The caller keeps these two calls apart from one another.
#pragma once

#include "smb/port/error.h"

namespace smb {

// Does nothing when the client is up. A failure leaves nothing behind.
Error smbport_init();

// Does nothing when the client is down. It waits until the device's callers have closed their
// sessions, and until every thread has left the library.
void smbport_cleanup();

}  // namespace smb
