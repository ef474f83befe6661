/*
 * Checks the ciphers, their modes and paddings, and the random generator, against published
 * vectors where there are some and otherwise against a second path through the library. The tests
 * reach the code at three levels: through the function tables of a container, through the
 * runCipher helper, which also cuts input into pieces, and directly through kernels and key
 * schedules. Containers and keys are made afresh in the tests, while the random tests swap the
 * system's source for the length of a scope.
 */
#include "crypto/core/random.h"
#include "crypto/core/symmetric/aes_cbc.h"
#include "crypto/core/symmetric/aria.h"
#include "crypto/core_helpers.h"
#include "platform/cpu.h"
#include "support/kernel_test.h"
#include "support/test_clock.h"

namespace crypto {
namespace {

const Bytes kCountingKey =
    fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// Taken from the key above, which must therefore be defined first.
const Bytes kCountingIv = firstOf(kCountingKey, 16);
const Bytes kExampleBlock = fromHex("00112233445566778899aabbccddeeff");

// SP 800-38A, appendix F.
const Bytes kModeKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
// Four AES blocks. Tests with shorter vectors take its front, and the refusals below cut their
// keys from it.
const Bytes kModePlain = fromHex(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
constexpr const char* kCbcCipher =
    "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7";

TEST(BlockCiphers, OneBlockSlotsGiveThePublishedVectors) {
  const struct {
    AlgorithmId id;
    Bytes key, plain;
    const char* cipher;
  } kCases[] = {
      {AlgorithmId::Aes128, kCountingKey, kExampleBlock, "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {AlgorithmId::Aes192, kCountingKey, kExampleBlock, "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {AlgorithmId::Aes256, kCountingKey, kExampleBlock, "8ea2b7ca516745bfeafc49904b496089"},
      {AlgorithmId::Des, fromHex("0123456789abcdef"), bytesOf("Now is t"), "3fa40e8a984d4815"},
      {AlgorithmId::Tdes, fromHex("0123456789abcdef 23456789abcdef01"), firstOf(kModePlain, 8),
       "06ede3d82884090a"},
  };
  // The block functions take no key length, so one key of 32 bytes can serve all three AES sizes.
  // Input and output are the same buffer, which also covers work in place, and decryption starts
  // from what encryption left there.
  for (const auto& [id, key, plain, cipher] : kCases) {
    const Container c = create_VaultworkContainer(id);
    Bytes block = plain;
    ASSERT_EQ(c->cipher.encryptBlock(c.get(), key.data(), block.data(), block.data()), PAXE_OK);
    EXPECT_EQ(toHex(block), cipher);
    ASSERT_EQ(c->cipher.decryptBlock(c.get(), key.data(), block.data(), block.data()), PAXE_OK);
    EXPECT_EQ(block, plain);
  }
}

// The spelling "qufck" belongs to the published example. Correcting it would change the first
// block of the result.
TEST(BlockCiphers, ThreeKeyTdesGivesTheExampleOfSp80067) {
  const Bytes key = fromHex("0123456789abcdef 23456789abcdef01 456789abcdef0123");
  EXPECT_EQ(runCipher(AlgorithmId::Tdes, ModeId::EcbEncrypt, key, {},
                      bytesOf("The qufck brown fox jump")),
            fromHex("a826fd8ce53b855f cce21c8112256fe6 68d5c05dd9b6b900"));
}

TEST(BlockCiphers, ModesGiveTheVectorsOfSp80038aInAnyPieces) {
  const struct {
    ModeId mode;
    Bytes iv;
    const char* cipher;
  } kCases[] = {
      {ModeId::EcbEncrypt, {}, "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf"},
      {ModeId::CbcEncrypt, kCountingIv, kCbcCipher},
      {ModeId::CfbEncrypt, kCountingIv,
       "3b3fd92eb72dad20333449f8e83cfb4a c8a64537a0b3a93fcde3cdad9f1ce58b"},
      {ModeId::OfbEncrypt, kCountingIv,
       "3b3fd92eb72dad20333449f8e83cfb4a 7789508d16918f03f53c52dac54ed825"},
      {ModeId::CtrEncrypt, fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
       "874d6191b620e3261bef6864990db6ce 9806f66b7970fdff8617187bb9fffdff"},
  };
  for (const auto& [mode, iv, digits] : kCases) {
    const Bytes cipher = fromHex(digits);
    const Bytes plain = firstOf(kModePlain, cipher.size());
    // Pieces of 1 and 5 bytes leave blocks unfinished between calls, 16 matches a block, 27 ends
    // inside the second one, and 64 takes the 32 bytes at once.
    for (const size_t piece : {1, 5, 16, 27, 64}) {
      EXPECT_EQ(runCipher(AlgorithmId::Aes128, mode, kModeKey, iv, plain, piece), cipher);
      EXPECT_EQ(runCipher(AlgorithmId::Aes128, decrypting(mode), kModeKey, iv, cipher, piece),
                plain);
    }
  }
}

// Encrypting zeros in counter mode gives the bare keystream, which must equal the encrypted
// counter blocks. The byte 0c ahead of the counter stays as it is, so the overflow from ffffffff
// carries no further.
TEST(BlockCiphers, TheCounterWrapsWithinItsFourBytes) {
  const Bytes last = fromHex("0102030405060708090a0b0c ffffffff");
  const Bytes next = fromHex("0102030405060708090a0b0c 00000000");
  EXPECT_EQ(runCipher(AlgorithmId::Aes128, ModeId::CtrEncrypt, kModeKey, last, Bytes(32)),
            runCipher(AlgorithmId::Aes128, ModeId::EcbEncrypt, kModeKey, {}, last + next));
}

KF_KERNEL_TEST_SUITES(AesCbcKernels, FasterAesCbcKernels, AesCbcKernel, kFasterAesCbcKernels,
                      kPortableAesCbcKernel);

TEST_P(AesCbcKernels, DecryptEveryLengthAlsoInPlace) {
  // Decrypts the first `split` blocks from one buffer to another and the rest in place, with the
  // same chain. The second call comes out right only if the first left its last cipher block in
  // the chain. A failed ASSERT leaves just this lambda, not the test.
  const auto check = [&](AlgorithmId id, const Bytes& keyBytes, const Bytes& cipher,
                         const Bytes& plain, size_t split) {
    BlockKey key;
    ASSERT_EQ(key.set(id, keyBytes.data(), Direction::Decrypt), PAXE_OK);
    Chain chain;
    std::ranges::copy(kCountingIv, chain.value.begin());
    Bytes result(cipher.size(), 0xA5);
    uint8_t* rest = result.data() + 16 * split;
    // Put in place before the first call, so that a kernel writing past its `split` blocks spoils
    // the input of the second.
    std::copy(cipher.begin() + 16 * split, cipher.end(), rest);
    GetParam().decrypt(key, chain, cipher.data(), result.data(), split);
    GetParam().decrypt(key, chain, rest, rest, cipher.size() / 16 - split);
    EXPECT_EQ(result, plain) << split;
  };

  // A published vector comes first, since the cipher texts below are made by the library itself.
  check(AlgorithmId::Aes128, kModeKey, fromHex(kCbcCipher), kModePlain, 1);
  const Bytes plain = noise(16 * 41, 1);
  for (const auto id : {AlgorithmId::Aes128, AlgorithmId::Aes192, AlgorithmId::Aes256}) {
    const Bytes key = noise(BlockKey::keySize(id), 2);
    const Bytes cipher = runCipher(id, ModeId::CbcEncrypt, key, kCountingIv, plain);
    // Splits from 0 to 41 give both calls each block count in that range, including none at all.
    for (size_t split = 0; split <= 41; ++split) check(id, key, cipher, plain, split);
  }
}

// A check before the choice that turned a right kernel away would leave C_Decrypt on the portable
// one, and no other test would see it.
TEST_P(FasterAesCbcKernels, PassTheCheckBeforeTheyAreChosen) {
  EXPECT_TRUE(agreesWithPortable(GetParam()));
}

// Each is wrong only where a test of few blocks, or of one size of key, would not look.
constexpr AesCbcKernel kWrongKernels[] = {
    {"LateBlock", platform::CpuFeature::None,
     [](const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out, size_t blocks) {
       aesCbcDecryptPortable(key, chain, in, out, blocks);
       constexpr size_t kLateBlock = 32;
       // Flips a bit in the 33rd block, so a check of 32 blocks or fewer finds nothing.
       if (blocks > kLateBlock) out[16 * kLateBlock] ^= 1;
     }},
    {"Aes192", platform::CpuFeature::None,
     [](const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out, size_t blocks) {
       aesCbcDecryptPortable(key, chain, in, out, blocks);
       // Twelve rounds mark a key of 192 bits; the other two sizes decrypt correctly.
       if (key.aes()->rounds == 12 && blocks > 0) out[0] ^= 1;
     }},
    {"Chain", platform::CpuFeature::None,
     [](const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out, size_t blocks) {
       aesCbcDecryptPortable(key, chain, in, out, blocks);
       // The output is right, and just the chain handed on is wrong. It shows in the next call, or
       // when the chain itself is compared.
       chain.value[15] ^= 1;
     }},
};

TEST(AesCbcKernelCheck, TurnsAwayAKernelThatIsWrongAnywhere) {
  for (const AesCbcKernel& wrong : kWrongKernels)
    EXPECT_FALSE(agreesWithPortable(wrong)) << wrong.name;
  // The control: without it, a check that turned every kernel away would pass this test.
  EXPECT_TRUE(agreesWithPortable({"Right", platform::CpuFeature::None, aesCbcDecryptPortable}));
}

class Paddings : public ::testing::Test {
 protected:
  // Starts the cipher anew and hands the whole input to the last step. A failed start is reported
  // as a test failure, and the result returned is that of the last step alone. ECB takes no IV,
  // hence the null.
  Error finish(ModeId mode, PaddingId padding, const Bytes& input) {
    EXPECT_EQ(des_->cipher.init(des_.get(), mode, padding, key_, nullptr), PAXE_OK);
    return des_->cipher.finish(des_.get(), input, output_);
  }
  // Encrypts whole blocks with nothing added, so a test can choose the very padding bytes that
  // decryption will find.
  Bytes bare(const char* plain) {
    return runCipher(AlgorithmId::Des, ModeId::EcbEncrypt, key_, {}, fromHex(plain));
  }

  const Bytes key_ = noise(8, 3);
  const Container des_ = create_VaultworkContainer(AlgorithmId::Des);
  Collected output_;
};

TEST_F(Paddings, AreAddedAndRemoved) {
  // Five bytes leave three to fill: 03 three times when the count is written, 02 when it is one
  // less. Seven bytes leave one, which is then 00. Empty input still gets a full block. With
  // zeros, the 00 inside 410043 survives removal, because just those at the end are taken off.
  const struct {
    PaddingId padding;
    const char *plain, *padded;
  } kCases[] = {
      {PaddingId::Default, "4142434445", "4142434445030303"},
      {PaddingId::Count, "", "0808080808080808"},
      {PaddingId::CountLessOne, "4142434445", "4142434445020202"},
      {PaddingId::CountLessOne, "41424344454647", "4142434445464700"},
      {PaddingId::Zeros, "410043", "4100430000000000"},
      {PaddingId::Zeros, "", "0000000000000000"},
  };
  for (const auto& [padding, plain, padded] : kCases) {
    ASSERT_EQ(finish(ModeId::EcbEncrypt, padding, fromHex(plain)), PAXE_OK);
    EXPECT_EQ(output_.bytes(), bare(padded));
    ASSERT_EQ(finish(ModeId::EcbDecrypt, padding, bare(padded)), PAXE_OK);
    EXPECT_EQ(toHex(output_.bytes()), plain);
  }
}

TEST_F(Paddings, ThatAreMalformedAreRefused) {
  // In turn: a count larger than the block of 8, a count of zero, and a count of 3 whose first
  // byte is 02.
  for (const char* block : {"0909090909090909", "4142434445464700", "4142434445020303"}) {
    EXPECT_EQ(finish(ModeId::EcbDecrypt, PaddingId::Count, bare(block)), PAXE_ERR_INVALID) << block;
  }
  // Here 08 would mean nine bytes of padding, more than the block holds.
  EXPECT_EQ(finish(ModeId::EcbDecrypt, PaddingId::CountLessOne, bare("0808080808080808")),
            PAXE_ERR_INVALID);
  // Seven bytes are not a whole block.
  EXPECT_EQ(finish(ModeId::EcbDecrypt, PaddingId::Count, Bytes(7)), PAXE_ERR_INVALID);
}

TEST(Ciphers, RefuseWhatTheyDoNotHave) {
  // Takes mode and padding as plain numbers and casts them, so that a test can pass whatever value
  // it likes. The key is the first `keySize` bytes of a text of 64, which is the limit for
  // `keySize`.
  const auto init = [](AlgorithmId id, uint32_t mode, uint32_t padding, size_t keySize) {
    const Container c = create_VaultworkContainer(id);
    return c->cipher.init(c.get(), ModeId(mode), PaddingId(padding),
                          ByteView(kModePlain).first(keySize), kCountingIv.data());
  };
  EXPECT_EQ(init(AlgorithmId::Aes128, 1116, 1201, 16), PAXE_ERR_INVALID);
  EXPECT_EQ(init(AlgorithmId::Aes128, 1111, 1132, 16), PAXE_ERR_INVALID);
  // The algorithm fixes the key size: 24 bytes are refused under Aes128, though AES has keys of
  // that length.
  EXPECT_EQ(init(AlgorithmId::Aes128, 1111, 1201, 24), PAXE_ERR_INVALID);
  EXPECT_EQ(init(AlgorithmId::Tdes, 1111, 1201, 20), PAXE_ERR_INVALID);
  // The RC4 cases lie at both ends: no key at all, and one of 33 bytes.
  EXPECT_EQ(init(AlgorithmId::Rc4, 0, 0, 0), PAXE_ERR_INVALID);
  EXPECT_EQ(init(AlgorithmId::Rc4, 0, 0, 33), PAXE_ERR_INVALID);
  EXPECT_EQ(init(AlgorithmId::Snow2, 0, 0, 24), PAXE_ERR_INVALID);

  Collected output;
  const Container aes = create_VaultworkContainer(AlgorithmId::Aes128);
  const Container snow = create_VaultworkContainer(AlgorithmId::Snow2);
  EXPECT_EQ(aes->cipher.update(aes.get(), kModePlain, output), PAXE_ERR_INVALID) << "no init";
  // The function comes from the AES container but the state from the SNOW one, and the mismatch is
  // reported as a null error.
  EXPECT_EQ(aes->cipher.update(snow.get(), kModePlain, output), PAXE_ERR_NULL);
  EXPECT_EQ(snow->cipher.update(snow.get(), Bytes(6), output), PAXE_ERR_INVALID);
  // Three keys are had through Tdes with a key of 24 bytes, as in the test above; this id gives no
  // container.
  EXPECT_FALSE(create_VaultworkContainer(AlgorithmId::TdesThreeKeys));
}

TEST(StreamCiphers, Rc4GivesTheVectorsOfRfc6229) {
  // Zeros as input leave the bare keystream. Pieces of 10 cut the 32 bytes into 10, 10, 10 and 2,
  // so the position in the stream must last from call to call.
  EXPECT_EQ(runCipher(AlgorithmId::Rc4, ModeId::None, fromHex("0102030405"), {}, Bytes(32), 10),
            fromHex("b2396305f03dc027ccc3524a0a1118a8 6982944f18fc82d589c403a47a0d0919"));
  // The key is the bytes 01 to 10 (hex), which the counting key holds from its second byte on.
  EXPECT_EQ(runCipher(AlgorithmId::Rc4, ModeId::None, ByteView(kCountingKey).subspan(1, 16), {},
                      Bytes(16)),
            fromHex("9ac7cc9a609d1ef7b2932899cde41b97"));
}

TEST(StreamCiphers, Snow2GivesThePublishedKeystreams) {
  const auto keystream = [](size_t keySize, const Bytes& iv, size_t size, size_t piece = 4096) {
    // The key is 80 followed by zeros, up to the size asked for.
    return runCipher(AlgorithmId::Snow2, ModeId::None, Bytes{0x80} + Bytes(keySize - 1), iv,
                     Bytes(size), piece);
  };
  EXPECT_EQ(keystream(16, Bytes(16), 16), fromHex("8D590AE9 A74A7D05 6DC9CA74 B72D1A45"));
  EXPECT_EQ(keystream(16, fromHex("00000004 00000003 00000002 00000001"), 16),
            fromHex("D6403358 E0354A69 57F43FCE 44B4B13F"));
  EXPECT_EQ(keystream(32, Bytes(16), 16), fromHex("0B5BCCE2 0323E28E 0FC20380 9C66AB73"));
  // Both piece sizes divide 204, into 3 pieces and into 51, and must give the same stream.
  EXPECT_EQ(keystream(16, Bytes(16), 204, 68), keystream(16, Bytes(16), 204, 4));
}

TEST(Aria, GivesTheVectorsOfRfc5794) {
  const struct {
    size_t keySize, rounds;
    const char* cipher;
  } kCases[] = {{16, 12, "d718fbd6ab644c739da95f3be6451778"},
                {24, 14, "26449c1805dbe7aa25a468ce263a9e79"},
                {32, 16, "f92bd7c79fb72e2f2b8f80c1972d24fc"}};
  for (const auto& [keySize, rounds, cipher] : kCases) {
    AriaKey key;
    Bytes block = kExampleBlock;
    // Returns the number of rounds, which grows with the key. The same crypt function serves both
    // directions; what makes it decrypt is the other key schedule, set over the first in the same
    // object.
    EXPECT_EQ(PAXE_ARIA_SetEncryptKey(key, firstOf(kCountingKey, keySize)), rounds);
    PAXE_ARIA_Crypt(key, block.data(), block.data());
    EXPECT_EQ(toHex(block), cipher);
    PAXE_ARIA_SetDecryptKey(key, firstOf(kCountingKey, keySize));
    PAXE_ARIA_Crypt(key, block.data(), block.data());
    EXPECT_EQ(block, kExampleBlock);
  }
}

TEST(RandomGenerator, StepsItsStateFromBlockToBlockAndCallToCall) {
  const test::TestClock clock;
  // The digits expected below hold only while the source gives the same bytes on each run.
  const ScopedRandomSource source([](std::span<uint8_t> bytes) {
    std::ranges::fill(bytes, 0x5a);
    return true;
  });
  const Container c = create_VaultworkContainer(AlgorithmId::Random);
  ASSERT_EQ(c->random.seed(c.get(), kCountingIv.data()), PAXE_OK);
  // Lengths are in bits: 129 take 17 bytes and 9 take two more. The last of the 20 bytes must keep
  // its ee, which shows that nothing is written beyond them.
  Bytes output(20, 0xee);
  ASSERT_EQ(c->random.generate(c.get(), 129, output.data()), PAXE_OK);
  ASSERT_EQ(c->random.generate(c.get(), 9, &output[17]), PAXE_OK);
  EXPECT_EQ(toHex(output), "2c8648c3c6380cdbb5d4ccb2a86ea11c10fb00ee");
}

TEST(RandomGenerator, AnUnseededStateStartsFromTheSystemsSource) {
  static constexpr uint8_t kSourceByte = 0x5a;
  const test::TestClock clock;
  const ScopedRandomSource source([](std::span<uint8_t> bytes) {
    std::ranges::fill(bytes, kSourceByte);
    return true;
  });
  // Takes the state by value, so each draw starts from exactly what is passed and leaves nothing
  // for the next.
  const auto draw = [](RandomState state) {
    Bytes output(16);
    EXPECT_EQ(PAXE_RandomGenerate(state, 8 * output.size(), output.data()), PAXE_OK);
    return output;
  };
  AesBlock fromTheSource;
  fromTheSource.fill(kSourceByte);
  EXPECT_EQ(draw(std::nullopt), draw(fromTheSource));
  // Shows that the state matters at all; otherwise the equality above would prove nothing.
  EXPECT_NE(draw(AesBlock()), draw(fromTheSource));
}

TEST(RandomGenerator, DependsOnTheSystemsSource) {
  const test::TestClock clock;
  // Starts from the same state each time, so two outputs can differ only through what the
  // generator takes in from outside.
  const auto draw = [](Bytes& output) {
    RandomState state = AesBlock();
    return PAXE_RandomGenerate(state, 8 * output.size(), output.data());
  };
  Bytes first(16), second(16);
  ASSERT_EQ(draw(first), PAXE_OK);
  ASSERT_EQ(draw(second), PAXE_OK);
  EXPECT_NE(first, second);
  // Installed after the two good draws, because it replaces the source from here to the end of the
  // test. The generator must then report failure instead of going on with the state alone.
  const ScopedRandomSource source(ScopedRandomSource::broken);
  EXPECT_EQ(draw(first), PAXE_ERR_FAILED);
}

}  // namespace
}  // namespace crypto
