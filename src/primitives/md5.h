#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/block_buffer.h"
#include "primitives/secret_array.h"

namespace primitives {

// The MD5 digest (RFC 1321). A copy goes on from where the message stood.
class Md5 {
 public:
  static constexpr size_t kBlockSize = 64;
  static constexpr size_t kDigestSize = 16;
  using Digest = std::array<uint8_t, kDigestSize>;

  static Digest of(std::span<const uint8_t> message) { return Md5().update(message).finish(); }

  Md5& update(std::span<const uint8_t> bytes);

  // Ends the message; the object then stands at the start of a new one. A digest that is a secret,
  // such as that of an HMAC, goes straight into the caller's secret.
  Digest finish();
  void finish(std::span<uint8_t, kDigestSize> digest);

 private:
  void compress(const uint8_t* block);

  static constexpr std::array<uint32_t, 4> kInitialState = {0x67452301, 0xefcdab89, 0x98badcfe,
                                                            0x10325476};

  // Within an HMAC, the state is as good as the key.
  SecretArray<uint32_t, 4> state_{kInitialState};
  BlockBuffer<kBlockSize> buffer_;
};

}  // namespace primitives
