// What SESSION_SETUP_ANDX has in common with and without extended security.
#pragma once

#include <cstddef>
#include <cstdint>

#include "smb/client/request.h"

namespace smb {

// The most that a request with a security token needs beside the token.
constexpr uint32_t kSessionSetupOverhead = 312;

// In the Action word of the reply.
constexpr uint16_t kLoggedOnAsGuest = 0x1;

// Sets up the request, and puts its words up to the session key. It fails as smb_rq_setup does.
Error beginSessionSetup(smb_rq& rq, Circuit& circuit) KF_REQUIRES(globalLock());

// Puts the last two fields of its words, and begins its bytes.
void putCapabilities(smb_rq& rq) KF_REQUIRES(globalLock());

// Ends its bytes.
void putClientNames(smb_rq& rq) KF_REQUIRES(globalLock());

// Reads the server's names from the last `count` bytes of the reply, unless the circuit has them.
void smb_take_server_names(Circuit& circuit, md_chain& reply, size_t count)
    KF_REQUIRES(globalLock());

}  // namespace smb
