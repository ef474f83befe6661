/*
 * Checks the byte reader, the MD5 and DES primitives and the recursive mutex, each on its own. The
 * digests and the cipher are held to known results, the reader to its behaviour at the end of its
 * input, and the mutex to what it says about its owner as it is taken and given back.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "primitives/byte_reader.h"
#include "primitives/des.h"
#include "primitives/md5.h"
#include "primitives/mutex.h"
#include "support/bytes.h"

namespace primitives {
namespace {

using test::bytesOf;
using test::fromHex;
using test::toHex;

TEST(ByteReader, ReadPastTheEndYieldsZeroAndLatches) {
  const auto bytes = fromHex("0102 03040506 0708 09");
  ByteReader reader(bytes);
  EXPECT_EQ(reader.u16(), 0x0102);
  EXPECT_EQ(reader.u32le(), 0x06050403u);
  EXPECT_FALSE(reader.failed());
  // Six of the nine bytes are gone and four are wanted, so this read fails. The next one yields 0
  // although it asks for a single byte, because the failure sticks.
  EXPECT_EQ(reader.u32(), 0u);
  EXPECT_EQ(reader.u8(), 0);
  EXPECT_TRUE(reader.failed());
}

TEST(Md5, MatchesRfc1321WhereverTheMessageIsCut) {
  const std::pair<std::string_view, std::string_view> kVectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // One object serves all the messages, so finish() must also leave it ready for the next.
  Md5 md5;
  for (const auto& [message, digest] : kVectors) {
    // The cuts at both ends pass an empty piece, and those of the 80-byte message fall on either
    // side of MD5's 64-byte block.
    for (size_t cut = 0; cut <= message.size(); ++cut) {
      md5.update(bytesOf(message.substr(0, cut))).update(bytesOf(message.substr(cut)));
      EXPECT_EQ(toHex(md5.finish()), digest) << message << " cut at " << cut;
    }
  }
}

// Rivest's test: sixteen rounds of this chain show any single fault in the tables.
TEST(Des, PassesTheAlternatingChainTest) {
  uint64_t value = 0x9474B8E8C73BCA7D;
  for (int i = 0; i < 16; ++i) {
    // The value of each round is both its key and its data; even rounds encrypt and odd ones
    // decrypt.
    uint8_t key[Des::kKeySize];
    storeBig<uint64_t>(key, value);
    value = i % 2 == 0 ? Des(key).encrypt(value) : Des(key).decrypt(value);
  }
  EXPECT_EQ(value, 0x1B1A2DDB4C642438u);
}

TEST(RecursiveMutex, ItsOwnerIsKnownUntilTheLastTakeIsGivenBack) {
  RecursiveMutex mutex;
  const auto heldElsewhere = [&] {
    // The async policy forces a second thread; a deferred call would run in get() on the owner's
    // own.
    return std::async(std::launch::async, [&] { return mutex.heldByThisThread(); }).get();
  };
  EXPECT_FALSE(mutex.heldByThisThread());
  {
    const std::lock_guard outer(mutex);
    {
      const std::lock_guard inner(mutex);
      EXPECT_TRUE(mutex.heldByThisThread());
    }
    EXPECT_TRUE(mutex.heldByThisThread());
    EXPECT_FALSE(heldElsewhere());
  }
  EXPECT_FALSE(mutex.heldByThisThread());
  {
    // A take by try_lock must record the owner as well.
    const std::unique_lock tried(mutex, std::try_to_lock);
    ASSERT_TRUE(tried.owns_lock());
    EXPECT_TRUE(mutex.heldByThisThread());
  }
  EXPECT_FALSE(mutex.heldByThisThread());
}

}  // namespace
}  // namespace primitives
