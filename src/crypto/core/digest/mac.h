// The MAC slots. Each message needs an init of its own; without one, update and finish answer
// PAXE_ERR_NULL. An update with no bytes always succeeds.
#pragma once

#include "crypto/core/container.h"
#include "crypto/core/digest/hash.h"

namespace crypto {

// RFC 2104.
void installHmac(VaultworkContainer& container, const HashFunction& function);

// NIST SP 800-38B, with AES-128.
void installCmac(VaultworkContainer& container);

}  // namespace crypto
