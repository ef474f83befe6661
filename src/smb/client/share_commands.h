// The commands that connect and disconnect a share, and the echo that keeps its circuit alive.
#pragma once

#include "smb/client/circuit.h"

namespace smb {

// A failure leaves the share without a tree id.
Error smb_smb_treeconnect(Share& share, const Context& context);

// The share loses its tree id whatever the result.
Error smb_cmd_tree_disconnect(Share& share, const Context& context);

// For the I/O thread. It does not wait for the reply, which counts as a sign of life all the same.
Error smb_cmd_echo(Circuit& circuit);

}  // namespace smb
