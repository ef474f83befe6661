#pragma once

#include <optional>

#include "simulator/frame.h"
#include "simulator/settings.h"

namespace simulator {

// AES in CBC mode with PKCS #7 padding, by Nettle. Every message starts from the same IV.
struct Cipher {
  Bytes encrypt(ByteView plain) const;
  // None when the length or the padding is wrong.
  std::optional<Bytes> decrypt(ByteView encrypted) const;

  Bytes key;  // 16 or 32 bytes
  Iv iv;
};

}  // namespace simulator
