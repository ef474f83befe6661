// The core's slots, called with byte strings.
#pragma once

#include <gtest/gtest.h>

#include "crypto/core/container.h"
#include "crypto/core/number/bignum.h"
#include "crypto/core/public_key/curves.h"
#include "platform/random.h"
#include "support/bytes.h"
#include "support/test_clock.h"

namespace crypto {

using test::Bytes;
using test::bytesOf;
using test::fromHex;
using test::noise;
using test::toHex;

// A slot's output, with room for any.
class Collected {
 public:
  operator Output() { return {room_.data(), &length_}; }
  Bytes bytes() const { return {room_.begin(), room_.begin() + length_}; }

 private:
  Bytes room_ = Bytes(4096);
  uint32_t length_ = 0;
};

// Stands in for the system's random source while it lives.
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(platform::RandomSource source) {
    platform::replaceRandomSource(source);
  }
  ~ScopedRandomSource() { platform::replaceRandomSource(nullptr); }

  static bool broken(std::span<uint8_t>) { return false; }
};

// Makes a search for primes take the same course, and the same time, in every run.
class RepeatableRandomness {
 public:
  RepeatableRandomness() { calls_ = 0; }

 private:
  static bool fill(std::span<uint8_t> bytes) {
    std::ranges::copy(noise(bytes.size(), ++calls_), bytes.begin());
    return true;
  }

  static inline uint32_t calls_;
  const test::TestClock clock_;
  const ScopedRandomSource source_{fill};
};

inline Bytes operator+(Bytes front, const Bytes& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

inline Bytes firstOf(const Bytes& bytes, size_t count) {
  return {bytes.begin(), bytes.begin() + ptrdiff_t(count)};
}

inline PAXE_BigNum numberOf(ByteView bytes) {
  PAXE_BigNum number;
  EXPECT_EQ(PAXE_BN_FromOctetString(number, bytes), PAXE_OK);
  return number;
}

inline Container onCurve(AlgorithmId id, CurveId curve = CurveId::Secp160r1) {
  Container container = create_VaultworkContainer(id);
  EXPECT_EQ(container->ec.setCurve(container.get(), findCurve(curve)->parameters), PAXE_OK);
  return container;
}

// Hands `bytes` to `take` in pieces of at most `size`.
void inPieces(ByteView bytes, size_t size, auto take) {
  for (size_t done = 0; done < bytes.size(); done += size) {
    take(bytes.subspan(done, std::min(size, bytes.size() - done)));
  }
}

// All of `input` through a cipher's update, without the finish.
inline Bytes runCipher(AlgorithmId id, ModeId mode, ByteView key, const Bytes& iv, ByteView input,
                       size_t pieceSize = 4096) {
  const Container c = create_VaultworkContainer(id);
  EXPECT_EQ(c->cipher.init(c.get(), mode, PaddingId::None, key, iv.data()), PAXE_OK);
  Bytes output;
  inPieces(input, pieceSize, [&](ByteView piece) {
    Collected part;
    EXPECT_EQ(c->cipher.update(c.get(), piece, part), PAXE_OK);
    output = output + part.bytes();
  });
  return output;
}

inline ModeId decrypting(ModeId encrypting) { return ModeId(uint32_t(encrypting) + 10); }

inline Bytes produced(VaultworkContainer& c, auto slot, ByteView input) {
  Collected output;
  EXPECT_EQ(slot(&c, input, output), PAXE_OK);
  return output.bytes();
}

// For a slot that is expected to answer PAXE_OK.
inline Error verdictOn(VaultworkContainer& c, ByteView digest, ByteView signature) {
  Error verdict = PAXE_ERR_FAILED;
  EXPECT_EQ(c.publicKey.verify(&c, digest, signature, &verdict), PAXE_OK);
  return verdict;
}

// What `action` writes to standard output.
std::string printedBy(auto action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace crypto
