// The commands that connect and disconnect a share, and the echo that keeps its circuit alive.
#pragma once

#include "smb/client/circuit.h"
#include "smb/client/request.h"

namespace smb {

// A failure leaves the share without a tree id. NotConnected when a reconnect has come between the
// reply and its reading.
Error smb_smb_treeconnect(Share& share, const Context& context) KF_REQUIRES(globalLock());

// Its last step, once the request has been run, and on its own for the tests.
Error smb_share_take_tree_id(Share& share, const smb_rq& rq) KF_REQUIRES(globalLock());

// The share loses its tree id whatever the result.
Error smb_cmd_tree_disconnect(Share& share, const Context& context) KF_REQUIRES(globalLock());

// For the I/O thread. It does not wait for the reply, which counts as a sign of life all the same.
Error smb_cmd_echo(Circuit& circuit) KF_REQUIRES(globalLock());

}  // namespace smb
