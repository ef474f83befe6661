// The control commands that move data between a caller's record and the server. Bytes to send
// whose address is null give BadAddress.
#pragma once

#include "smb/client/circuit.h"
#include "smb/port/uio.h"

namespace smb {

// Hands the caller one use of the circuit that it reports on.
Error smb_devreq_negotiate(NegotiateRecord& record, const Context& context, Circuit*& circuit,
                           ConnectOptions& options) KF_REQUIRES(globalLock());

// NotPermitted for the commands that the client keeps to itself, BadReply when the reply does not
// fit.
Error smb_devreq_simple(SimpleRequestRecord& record, Share& share, const Context& context)
    KF_REQUIRES(globalLock());

// MessageTooLong when the reply does not fit. With TooMuchData the caller still gets what has come.
Error smb_devreq_t2(Share& share, TransactionRecord& record, const Context& context)
    KF_REQUIRES(globalLock());

Error transferFileData(Share& share, TransferRecord& record, Direction direction,
                       const Context& context);

}  // namespace smb
