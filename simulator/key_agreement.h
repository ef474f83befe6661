// The scanner's half of the key exchange: ECDH on secp160r1, by GMP.
#pragma once

#include <optional>

#include "simulator/frame.h"
#include "simulator/settings.h"

namespace simulator {

inline constexpr size_t kKeyBlobSize = 240;

struct Agreement {
  Bytes publicBlob;  // for the host
  Bytes sessionKey;
};

// Big-endian, and new at each call.
Bytes randomPrivateKey();

// None when `hostBlob` holds no point of the curve, or gives the host's private key away.
std::optional<Agreement> agreeOnKey(ByteView hostBlob, ByteView privateKey,
                                    const Security& security);

}  // namespace simulator
