// What the making of a logon's secrets leaves on the stack of the thread that makes them, below the
// frame that asked for them: the callees' frames, which nothing has written over yet.
#include <gmock/gmock.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "smb/client/circuit.h"
#include "smb/client/password_hashes.h"
#include "smb/client/signing.h"
#include "smb/support/password_hashes.h"
#include "smb/support/smb_client.h"
#include "support/stack_leftovers.h"
#include "support/wait.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// ASan may keep frames on a heap of its own, to find uses after return, and would leave nothing on
// the stack for the search; this program keeps them on the stack.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0"; }
#endif
#endif

namespace {

using namespace test;
using smb::Challenge;
using smb::Circuit;

// Lower on the stack than anything that the caller calls afterwards reaches.
constexpr size_t kDepth = 64 * 1024;

__attribute__((noinline)) void callFarBelow(const std::function<void()>& call) {
  [[maybe_unused]] volatile uint8_t room[kDepth];
  room[0] = 0;
  call();
}

// Makes `make` run far down the stack of a thread of its own, which then waits, and answers
// whether that stack holds `secret` below the frame where the thread waits.
bool isLeftOnTheStackBy(const std::function<void(Circuit&)>& make, const Bytes& secret) {
  std::promise<void> made, searched;
  std::thread maker([&] {
    {
      // A circuit that signs, for the keys.
      const smb::Locked lock(smb::globalLock());
      smb::ConnectionObject list;
      Circuit circuit;
      smb_co_init(circuit, smb::ConnectionObject::Level::Circuit);
      adopt(list, circuit);
      circuit.headerFlags2 = smb::flags2::kSignatures;
      callFarBelow([&] { make(circuit); });
    }
    made.set_value();
    awaitResult(searched.get_future(), "the search of the maker's stack");
  });
  awaitResult(made.get_future(), "the secret to be made");
  const bool isLeft = holds(stackLeftovers(), secret);
  searched.set_value();
  awaitEnd(maker, "the maker to end");
  return isLeft;
}

const Bytes& hashNamed(std::string_view name) {
  for (const auto& [hashName, hash] : kHashesOfThePassword) {
    if (hashName == name) return hash;
  }
  throw std::invalid_argument(std::string(name));
}

smb::SecretHash secretHashNamed(std::string_view name) {
  smb::SecretHash secret;
  std::ranges::copy(hashNamed(name), secret.begin());
  return secret;
}

constexpr Challenge kChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
constexpr smb::Hash kProof = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
                              0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};

Bytes littleEndian(uint64_t value, size_t size) {
  Bytes bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> 8 * i));
  return bytes;
}

// MD4's starting words (RFC 1320).
constexpr uint32_t kMd4Start[] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// MD4 ends by adding its working words to the state that the last block began from. A password of
// up to 27 characters fills one block, so that state is the starting one, and each working word is
// the NT hash's word less its starting word.
std::vector<Bytes> md4WordsAfterTheLastBlock(const Bytes& ntHash) {
  std::vector<Bytes> words;
  for (size_t i = 0; i < std::size(kMd4Start); ++i) {
    uint32_t word = 0;
    for (size_t byte = 0; byte < sizeof word; ++byte) {
      word |= uint32_t(ntHash[4 * i + byte]) << 8 * byte;
    }
    words.push_back(littleEndian(word - kMd4Start[i], sizeof word));
  }
  return words;
}

// PC-1 of FIPS 46-3: the bit of the key, numbered from 1 at the most significant, that each bit of
// the key schedule's halves takes, C's 28 bits first.
constexpr uint8_t kPermutedChoice1[] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                        10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                        63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                        14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr unsigned kHalfBits = 28;

// What the DES key schedule starts from and, after its rotations have come full circle, ends at,
// under each seven bytes of a password: C above D in one word, as the schedule keeps them, and each
// half in a word of its own, as a compiler may split them.
std::vector<Bytes> desHalvesUnder(std::string_view password) {
  constexpr size_t kShortKeySize = 7;
  std::vector<Bytes> halves;
  for (size_t first = 0; first + kShortKeySize <= password.size(); first += kShortKeySize) {
    const std::string_view shortKey = password.substr(first, kShortKeySize);
    uint64_t both = 0;
    for (const unsigned keyBit : kPermutedChoice1) {
      // The key spreads the seven bytes over eight, seven bits in the top of each, so that the
      // lowest bit of each byte, the one that PC-1 leaves out, carries none of them.
      const unsigned bit = keyBit - 1 - (keyBit - 1) / 8;
      both = both << 1 | (uint8_t(shortKey[bit / 8]) >> (7 - bit % 8) & 1);
    }
    halves.push_back(littleEndian(both, sizeof both));
    halves.push_back(littleEndian(both >> kHalfBits, sizeof(uint32_t)));
    halves.push_back(littleEndian(both & ((1 << kHalfBits) - 1), sizeof(uint32_t)));
  }
  return halves;
}

// Fills both halves of the LM key with letters: the halves of a short one would hold mostly zeros,
// which the stack holds anyway.
constexpr std::string_view kLongPassword = "PasswordSecret";

// Each as a logon makes it, from what comes before it, and as it would lie in memory.
const struct {
  const char* name;
  std::vector<Bytes> secrets;
  std::function<void(Circuit&)> make;
} kProducers[] = {
    {"the NT hash",
     {hashNamed("the NT hash")},
     [](Circuit&) { EXPECT_TRUE(smb::smb_make_nt_hash("Password")); }},
    {"MD4's working words", md4WordsAfterTheLastBlock(hashNamed("the NT hash")),
     [](Circuit&) { EXPECT_TRUE(smb::smb_make_nt_hash("Password")); }},
    {"the LM hash",
     {hashNamed("the LM hash")},
     [](Circuit&) { smb::smb_make_lm_response("Password", kChallenge); }},
    {"the DES key schedule's halves", desHalvesUnder(kLongPassword),
     [](Circuit&) { smb::smb_make_lm_response(kLongPassword, kChallenge); }},
    {"the NTLMv2 hash",
     {hashNamed("the NTLMv2 hash")},
     [](Circuit&) { EXPECT_TRUE(smb::smb_make_ntlmv2_hash("OFFICE", "ALICE", "Password")); }},
    {"the NTLM session key",
     {hashNamed("the NTLM session key")},
     [](Circuit& circuit) {
       smb::assertGlobalLockHeld("callback");
       smb_signing_key_v1(circuit, secretHashNamed("the NT hash"));
     }},
    // HMAC-MD5 under the NTLMv2 hash, of RFC 2104.
    {"the NTLMv2 session key",
     {fromHex("b4b85c30839ff114aae7081bc0b28ca8")},
     [](Circuit& circuit) {
       smb::assertGlobalLockHeld("callback");
       smb_signing_key_v2(circuit, secretHashNamed("the NTLMv2 hash"), kProof);
       EXPECT_EQ(toHex(*circuit.signing.key), "b4b85c30839ff114aae7081bc0b28ca8");
     }},
};

TEST(StackLeftovers, HoldNoHashOfThePasswordNorASessionKey) {
  ASSERT_TRUE(framesLieOnTheStack())
      << "the sanitizer keeps frames on a heap of its own; ASAN_OPTIONS has turned that on";
  const SmbRunning running;
  for (const auto& [name, secrets, make] : kProducers) {
    for (const Bytes& secret : secrets) {
      SCOPED_TRACE(name + (" " + toHex(secret)));
      const auto leaveCopy = [&](Circuit&) {
        [[maybe_unused]] volatile uint8_t copy[sizeof(smb::Hash)];
        for (size_t i = 0; i < secret.size(); ++i) copy[i] = secret[i];
      };
      ASSERT_TRUE(isLeftOnTheStackBy(leaveCopy, secret)) << "the search does not find it";
      EXPECT_FALSE(isLeftOnTheStackBy(make, secret)) << "once made";
    }
  }
}

}  // namespace
