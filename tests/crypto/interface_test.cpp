/*
 * Drives the C_ functions from start to shutdown, mostly through CryptoClient, and compares exact
 * result codes, printed lines, key counts and ciphertexts. Expected ciphertexts mostly come from
 * runCipher, which calls the core directly, so the interface is not measured against itself. A
 * test picks a mapping with useKeyPair or useSymmetric, then unwraps, generates or derives keys,
 * then uses them. That order matters, because the mapping in force decides how a blob is read and
 * which algorithm runs. The interface's state is shared by the whole process, so only one client
 * may live at a time.
 */
#include <gmock/gmock.h>

#include "crypto/client.h"
#include "crypto/core_helpers.h"
#include "crypto/interface/session.h"
#include "crypto/keys.h"
#include "support/scoped_variable.h"

namespace crypto {
namespace {

using namespace test;

constexpr Mechanism kAes128 = aesCbc(KeySize::Bits128);
constexpr Mechanism kAes256 = aesCbc(KeySize::Bits256);
constexpr Mechanism kRsa = Mapping::kDefaultRsa;
// Extra output room for RSA, whose ciphertext is as long as the modulus, here 128 bytes, however
// short the message is.
constexpr size_t kRsaRoom = 128;
const Bytes kDefaultIv = fromHex("000102030405060708090a0b0c0d0e0f");
const Bytes kPassword = bytesOf("secret");
// PKCS #7 fills the 6 bytes up to a block of 16 with ten bytes of the value 10.
const Bytes kPaddedPassword = kPassword + Bytes(10, 10);

TEST(Lifecycle, NothingWorksOutsideItAndNothingSurvivesIt) {
  SessionHandle session = kNoSession;
  KeyId key = kNoKey;
  // The second round must see exactly what the first saw: session numbers from 1 again and no
  // stored keys.
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(C_Finalize(), Result(400));
    EXPECT_EQ(C_OpenSession(&session), Result(400));
    EXPECT_EQ(C_DecryptInit(1, 1), Result(400));
    // Deriving answers with the code for an unknown handle, not with the 400 that the other calls
    // give before a start.
    EXPECT_EQ(C_DeriveKeyEx(1, 1, 2, KeySize::Bits128, &key), Result(179));

    // Its constructor starts the interface and opens session 1. Its destructor, at the end of the
    // round, shuts the interface down, so the calls at the top of the loop fail again.
    CryptoClient client;
    EXPECT_EQ(C_Initialize(), Result(401));
    EXPECT_EQ(client.session, 1u);
    EXPECT_EQ(storedKeyCount(), 0u);
    // Leaves an operation open on purpose, so that the shutdown has one to clear away.
    EXPECT_EQ(C_EncryptInit(1, client.unwrap(Bytes(16))), Result::Ok);
    // Bounded, so that a lost limit fails here instead of filling the memory.
    constexpr int kFarBeyondTheLimit = 1000;
    for (int opened = 0; opened < kFarBeyondTheLimit && C_OpenSession(&session) == Result::Ok;
         ++opened) {
    }
    // The client's own session is among the 101.
    EXPECT_EQ(openSessionCount(), 101u);
    EXPECT_EQ(C_OpenSession(&session), Result(177));

    EXPECT_EQ(C_CloseSession(kNoSession), Result::Ok);
    EXPECT_EQ(C_CloseSession(7), Result::Ok);
    EXPECT_EQ(C_CloseSession(7), Result(179));
    EXPECT_EQ(C_OpenSession(&session), Result::Ok);
    // Closing session 7 made room for one more, but its number is not given out again: 1 to 101
    // were used, and the refused attempts took none.
    EXPECT_EQ(session, 102u);
  }
}

TEST(Lifecycle, AMalformedIvOrABrokenRandomSourceFailsTheStart) {
  // Too short, a last character that is no hex digit, a sign in place of a digit, and two digits
  // too many. The second and third have the right length, so counting characters is not enough.
  for (const char* digits :
       {"0001", "000102030405060708090a0b0c0d0e0g", "-10102030405060708090a0b0c0d0e0f",
        "000102030405060708090a0b0c0d0e0f00"}) {
    const ScopedVariable setting("KF_CRYPTO_IV", digits);
    EXPECT_THAT(printedBy([] { EXPECT_EQ(C_Initialize(), Result(5)); }),
                ::testing::HasSubstr("KF_CRYPTO_IV must be 32 hex digits"));
  }
  // The setting went out of scope with the loop, so this start fails for its random source alone.
  const ScopedRandomSource source(ScopedRandomSource::broken);
  EXPECT_EQ(C_Initialize(), Result(5));
  // A failed start leaves the interface as it was, not started.
  EXPECT_EQ(C_Finalize(), Result(400));
}

TEST(Lifecycle, TheIvSettingServesBothTheCipherAndTheDerivation) {
  const ScopedVariable setting("KF_CRYPTO_IV", "FFffFFffFFffFFffFFffFFff01234567");
  CryptoClient client;
  client.useKeyPair(kEcdh);
  // A 256-bit key is the 20 bytes of the shared x and then its first 12 bytes XORed with the first
  // 12 of the IV. Those are all ff here, which inverts them: ca becomes 35.
  const KeyId key = client.derive(client.unwrap(ecBlob(kPrivateU, {}, {})),
                                  client.unwrap(ecBlob({}, kXOfV, kYOfV)), KeySize::Bits256);
  client.useSymmetric(kAes256);
  EXPECT_EQ(client.encrypt(key, kPassword),
            runCipher(AlgorithmId::Aes256, ModeId::CbcEncrypt,
                      kSharedX + fromHex("3583f073c005785691e48b53"),
                      Bytes(12, 0xff) + fromHex("01234567"), kPaddedPassword));
}

class Interface : public ::testing::Test {
 private:
  // Declared before the client because the start reads the variable: it is cleared before the
  // client exists and restored after the client is gone.
  const ScopedVariable defaultIv_{"KF_CRYPTO_IV", std::nullopt};

 protected:
  // The result of the client's last call, which gave `output`.
  uint32_t codeOf(const auto& output) {
    // A failed call must also give nothing, a zero key or empty bytes. The argument is evaluated
    // before this body runs, so `result` belongs to the outermost call of a nested expression.
    if (failed(client_.result)) {
      EXPECT_EQ(output, std::decay_t<decltype(output)>{});
    }
    return uint32_t(client_.result);
  }

  CryptoClient client_;
};

TEST_F(Interface, MappingsAreCheckedInOrderAndBeforeTheHandle) {
  // Handle 99 doesn't exist, so a mapping that passes every check ends in 179. Rows with two
  // faults show the order: mode 0 with size 208 gives 10 for the mode, and size 208 with padding
  // 0x3000000 gives 11 for the size, not the 7 that this padding gives with size 192.
  const struct {
    uint32_t role, family, mode, padding, keySize, engine, result;
  } kCases[] = {
      {5, 0x10000, 8192, 0, 192, 1, 8},
      {5, 0x10000, 8192, 0, 192, 2, 12},
      {1, 0x20000, 8192, 0, 192, 2, 8},
      {1, 0x10000, 8192, 0, 192, 3, 8},
      {1, 0x60000, 8192, 0, 272, 2, 8},
      {2, 0x90000, 0, 0, 0, 2, 8},
      {3, 0x10000, 0, 0, 192, 2, 8},
      {1, 0x10000, 0, 0, 208, 2, 10},
      {1, 0x10000, 24576, 0, 192, 2, 10},
      {1, 0x10000, 8192, 0x3000000, 208, 2, 11},
      {1, 0x20000, 4096, 0, 208, 3, 11},
      {1, 0x30000, 4096, 0, 48, 2, 11},
      {1, 0x40000, 4096, 0, 240, 2, 11},
      {1, 0x50000, 4096, 0, 208, 2, 11},
      {0, 0x90000, 0, 0, 192, 2, 11},
      {4, 0x60000, 0, 0x3000000, 240, 2, 11},
      {1, 0x10000, 8192, 0x3000000, 192, 2, 7},
      {0, 0x60000, 0, 0, 272, 2, 7},
      {3, 0x60000, 0, 0x2000000, 288, 2, 7},
      {1, 0x20000, 4096, 0, 224, 3, 179},
      {1, 0x50000, 20480, 0, 16, 2, 179},
      {2, 0xC0000, 0, 0, 0, 2, 179},
      {0, 0x80000, 0, 0x2000000, 208, 2, 179},
      {4, 0x60000, 0, 0x1000000, 256, 2, 179},
  };
  // Must stay a reference, as the failure message computes the row number from the element's
  // address.
  for (const auto& c : kCases) {
    EXPECT_EQ(
        uint32_t(C_ChangeCryptoMapping(99, Role(c.role), Family(c.family), Mode(c.mode),
                                       Padding(c.padding), KeySize(c.keySize), Engine(c.engine))),
        c.result)
        << "case " << &c - kCases;
  }
  for (const int type : {0, 1, 2}) {
    EXPECT_EQ(C_ChangeEncryptType(client_.session, EncryptType(type)), Result::Ok) << type;
  }
  for (const int type : {-1, 3}) {
    EXPECT_EQ(C_ChangeEncryptType(client_.session, EncryptType(type)), Result(416));
  }
  // Here the handle comes first, the reverse of the mapping call: a bad type on an unknown session
  // gives 179.
  EXPECT_EQ(C_ChangeEncryptType(99, EncryptType(3)), Result(179));
  // The refused types left the last accepted one in place.
  EXPECT_EQ(findSession(client_.session)->mapping.encryptType, EncryptType(2));
  ASSERT_EQ(client_.map(Role::Verification, kEcdh), Result::Ok);
  EXPECT_THAT(findSession(client_.session)->mapping.words,
              ::testing::ElementsAre(0x03060112, 0x010120C2, 0x000B0002, 0x03060112, 0x000900D2));
}

TEST_F(Interface, MissingArgumentsAreNamedBeforeAnUnknownHandle) {
  constexpr SessionHandle kUnknown = 99;
  const Bytes blob = ecBlob({}, kXOfV, kYOfV);
  Bytes room(blob.size());
  uint32_t length = 0;
  KeyId key = kNoKey;
  EXPECT_EQ(C_WrapKey(kUnknown, kNoKey, 1, nullptr, &length), Result(416));
  EXPECT_EQ(C_WrapKey(kUnknown, kNoKey, 1, room.data(), nullptr), Result(416));
  EXPECT_EQ(C_UnwrapKey(kUnknown, kNoKey, nullptr, uint32_t(blob.size()), &key), Result(416));
  // A length of zero counts as a missing blob. Only the last call, with nothing missing, gets as
  // far as the handle.
  EXPECT_EQ(C_UnwrapKey(kUnknown, kNoKey, blob.data(), 0, &key), Result(416));
  EXPECT_EQ(C_UnwrapKey(kUnknown, kNoKey, blob.data(), uint32_t(blob.size()), &key), Result(179));
}

TEST_F(Interface, DerivedKeysAreTheSharedXAndThenItsStartUnderTheIv) {
  client_.useKeyPair(kEcdh);
  const KeyId own = client_.unwrap(ecBlob(kPrivateU, {}, {}));
  // The curve number in a peer's blob does not stop the derivation, and the keys still come out as
  // expected.
  const KeyId peer = client_.unwrap(ecBlob({}, kXOfV, kYOfV, /*curve=*/12345));
  // The last 12 bytes are the start of the shared x XORed with the default IV's 00 01 02 and so
  // on: a second byte of 7c becomes 7d. AES-128 and AES-192 keys are the first 16 and 24 of these
  // 32 bytes.
  const Bytes material = kSharedX + fromHex("ca7d0d8f3bff81ae66127ea7");
  for (const auto& [size, id] : {std::pair(KeySize::Bits128, AlgorithmId::Aes128),
                                 std::pair(KeySize::Bits192, AlgorithmId::Aes192),
                                 std::pair(KeySize::Bits256, AlgorithmId::Aes256)}) {
    const KeyId key = client_.derive(own, peer, size);
    const Bytes expected =
        runCipher(id, ModeId::CbcEncrypt, firstOf(material, BlockKey::keySize(id)), kDefaultIv,
                  kPaddedPassword);
    client_.useSymmetric(aesCbc(size));
    EXPECT_EQ(client_.encrypt(key, kPassword), expected);
    EXPECT_EQ(client_.decrypt(key, expected), kPassword);
    EXPECT_EQ(C_DeleteKey(client_.session, key), Result::Ok);
    EXPECT_EQ(C_DeleteKey(client_.session, key), Result(13));
  }
  EXPECT_EQ(C_CloseSession(client_.session), Result::Ok);
  // The keys outlive the session that made them; `own` and `peer` are left, as the derived ones
  // were deleted.
  EXPECT_EQ(storedKeyCount(), 2u);
}

// A peer may leave out the leading zeros of a number. With d = 1 the shared x is the peer's own x,
// here 0xa3: a point of secp160r1 whose y also has a leading zero byte. The key's last 12 bytes are
// the first 12 of x, all zero, under the IV.
TEST_F(Interface, ShortNumbersCountFromTheirLowEnd) {
  const Bytes d = fromHex("01"), x = fromHex("a3");
  const Bytes y = fromHex("79104c5ec64af659fdb6ec535b4c8ac4ecd231");
  const Bytes sharedX = Bytes(19) + x;
  const Bytes expected =
      runCipher(AlgorithmId::Aes256, ModeId::CbcEncrypt,
                sharedX + fromHex("000102030405060708090a0b"), kDefaultIv, kPaddedPassword);
  // The same numbers at full width: d and x gain 19 zero bytes and y gains one. Both rounds must
  // end in the same key.
  const auto padded = [](const Bytes& number) { return Bytes(20 - number.size()) + number; };
  for (const bool isPadded : {false, true}) {
    client_.useKeyPair(kEcdh);
    const KeyId own = client_.unwrap(ecBlob(isPadded ? padded(d) : d, {}, {}));
    const KeyId peer =
        client_.unwrap(ecBlob({}, isPadded ? padded(x) : x, isPadded ? padded(y) : y));
    const KeyId key = client_.derive(own, peer, KeySize::Bits256);
    ASSERT_EQ(client_.result, Result::Ok) << "padded " << isPadded;
    client_.useSymmetric(kAes256);
    EXPECT_EQ(client_.encrypt(key, kPassword), expected) << "padded " << isPadded;
  }
}

TEST_F(Interface, TwoGeneratedPairsAgreeThroughTheirBlobs) {
  client_.useKeyPair(kEcdh);
  const KeyId a = client_.generate(), b = client_.generate();
  const Bytes blobOfA = client_.wrap(a), blobOfB = client_.wrap(b);
  ASSERT_EQ(blobOfA.size(), 240u);
  // Rebuilt from nothing but the x and y found in the blob, so the comparison covers all the rest:
  // header, lengths, zero filling, and an empty private number, which wrapping must not give out.
  Bytes expected = ecBlob({}, {&blobOfA[92], &blobOfA[112]}, {&blobOfA[168], &blobOfA[188]});
  std::ranges::copy(fromHex("848004F7"), expected.begin());
  EXPECT_EQ(blobOfA, expected);

  const KeyId keyOfA = client_.derive(a, client_.unwrap(blobOfB), KeySize::Bits256);
  const KeyId keyOfB = client_.derive(b, client_.unwrap(blobOfA), KeySize::Bits256);
  EXPECT_EQ(blobOfA, expected) << "the caller's blob was changed";
  client_.useSymmetric(kAes256);
  EXPECT_EQ(client_.decrypt(keyOfB, client_.encrypt(keyOfA, kPassword)), kPassword);
}

TEST_F(Interface, HostileBlobsYieldNoKey) {
  client_.useKeyPair(kRsa);
  Bytes rsa = rsaBlob({}, kRsaE, kRsaN);
  // The last number's length is at 3620 and its bytes run from 3624 to the blob's end at 4136,
  // which is 512. 0x201 is 513, one byte past the end.
  std::ranges::copy(fromHex("00000201"), &rsa[3620]);
  EXPECT_EQ(codeOf(client_.unwrap(rsa)), 11u);

  client_.useKeyPair(kEcdh);
  const Bytes good = ecBlob({}, kXOfV, kYOfV);
  EXPECT_EQ(codeOf(client_.unwrap(firstOf(good, 239))), 11u);
  // The length words of d, x and y. Each is followed by 72 bytes of room, so 0x49 = 73 is one too
  // many. Adding an offset to 0xffffffff in 32 bits would wrap round to a small number and slip
  // past a careless check.
  for (const size_t offset : {12, 88, 164}) {
    for (const char* length : {"00000049", "ffffffff"}) {
      Bytes blob = good;
      std::ranges::copy(fromHex(length), &blob[offset]);
      EXPECT_EQ(codeOf(client_.unwrap(blob)), 11u);
    }
  }
  EXPECT_EQ(storedKeyCount(), 0u);

  const KeyId own = client_.generate();
  const auto deriveWith = [&](const Bytes& blob) {
    return codeOf(client_.derive(own, client_.unwrap(blob), KeySize::Bits128));
  };
  // The value is unchanged, but it is now 21 bytes long. The blob itself passes unwrapping, since
  // a missing peer would make the derivation answer 416.
  EXPECT_EQ(deriveWith(ecBlob({}, kXOfV, Bytes(1) + kYOfV)), 11u);
  EXPECT_EQ(deriveWith(ecBlob({}, kXOfV, kYOfU)), 5u);
  // All lengths are zero, which makes the point (0, 0), and that is not on the curve.
  EXPECT_EQ(deriveWith(Bytes(240)), 5u);
  EXPECT_EQ(deriveWith(ecBlob({}, {}, kYOfZeroX)), 0u) << "short numbers, x = 0";
}

TEST_F(Interface, DerivingNeedsAPrivateEcdhKeyAndAKnownSize) {
  // Unwrapped before the switch to key pairs, while the client's first mapping still reads blobs
  // as symmetric keys.
  const KeyId aes = client_.unwrap(Bytes(16));
  client_.useKeyPair(kEcdh);
  const KeyId own = client_.generate(), peer = client_.unwrap(ecBlob({}, kXOfV, kYOfV));
  EXPECT_EQ(codeOf(client_.derive(own, kNoKey, KeySize::Bits128)), 416u);
  EXPECT_EQ(codeOf(client_.derive(own, peer, KeySize::Bits96)), 11u);
  EXPECT_EQ(codeOf(client_.derive(aes, peer, KeySize::Bits128)), 13u);
  // Both keys are ECDH keys, but the peer's has no private number and can't be the own side.
  EXPECT_EQ(codeOf(client_.derive(peer, own, KeySize::Bits128)), 14u);
  EXPECT_EQ(codeOf(client_.derive(own, peer, KeySize::Bits64)), 0u);
}

TEST_F(Interface, AnEcBlobNamesItsTypeAndCurve) {
  client_.useKeyPair({Family::Ec, Mode::None, Padding::Default, KeySize::Bits160, Engine::Core});
  const KeyId key = client_.generate();
  // The header takes 12 bytes. The next 76 are the length and room of the private number, all zero
  // because it is left out, and 0x14 is the 20 bytes of x.
  EXPECT_EQ(firstOf(client_.wrap(key), 92),
            fromHex("848004F7 00008008 000002c5") + Bytes(76) + fromHex("00000014"));
  client_.useKeyPair(kEcdh);
  EXPECT_EQ(codeOf(client_.wrap(key)), 13u);
}

TEST_F(Interface, AFailedGeneratorStoresNothing) {
  client_.useKeyPair({Family::Rsa, Mode::None, Padding::Oaep, KeySize::Bits512, Engine::Core});
  EXPECT_EQ(codeOf(client_.generate()), 5u);
  client_.useKeyPair(kEcdh);
  {
    const ScopedRandomSource source(ScopedRandomSource::broken);
    EXPECT_EQ(codeOf(client_.generate()), 5u);
  }
  // The mapping accepts this engine; it is the generator that refuses it, with a line on standard
  // output.
  ASSERT_EQ(client_.map(Role::Signing,
                        {Family::Ec, Mode::None, Padding::Default, KeySize::Bits160, Engine(0)}),
            Result::Ok);
  EXPECT_EQ(printedBy([&] { EXPECT_EQ(codeOf(client_.generate()), 5u); }),
            "This engine is not supported in generate_ECDH_keypair function.\n");
  EXPECT_EQ(storedKeyCount(), 0u);
}

TEST_F(Interface, EveryBlockCipherAndModePadsAndComesBack) {
  const std::tuple<Family, AlgorithmId, KeySize> kCiphers[] = {
      {Family::Aes, AlgorithmId::Aes192, KeySize::Bits192},
      {Family::Des, AlgorithmId::Des, KeySize::Bits64},
      {Family::Tdes, AlgorithmId::Tdes, KeySize::Bits128},
      {Family::Tdes, AlgorithmId::Tdes, KeySize::Bits192}};
  const Bytes plain = noise(32, 1);
  for (const auto& [family, id, size] : kCiphers) {
    const Bytes keyBytes = noise(CrAL_KeySizeCodeToBits(size) / 8, 2);
    const uint8_t blockSize = family == Family::Aes ? 16 : 8;
    // Both numberings have the five modes in the same order: 4096 times 2 here is 1110 + 2 in the
    // core.
    for (uint32_t mode = 1; mode <= 5; ++mode) {
      for (const Padding padding : {Padding::Default, Padding::None, Padding::Pkcs7}) {
        client_.useSymmetric({family, Mode(4096 * mode), padding, size, Engine::Core});
        // Has to follow the mapping, which says what kind of key these bytes are.
        const KeyId key = client_.unwrap(keyBytes);
        // The plaintext is 32 bytes, whole blocks for each cipher, so padding adds a full block:
        // 16 bytes of 16 for AES, 8 of 8 for the others. Default pads like Pkcs7, in all five
        // modes.
        const Bytes padded = plain + Bytes(padding == Padding::None ? 0 : blockSize, blockSize);
        const Bytes cipher = client_.encrypt(key, plain);
        EXPECT_EQ(cipher, runCipher(id, ModeId(1110 + mode), keyBytes, kDefaultIv, padded));
        EXPECT_EQ(client_.decrypt(key, cipher), plain);
      }
    }
  }
}

TEST_F(Interface, Rc4IsUnpaddedAndAriaIsEcbOverText) {
  client_.useSymmetric({Family::Rc4, Mode::Ecb, Padding::Pkcs7, KeySize::Bits40, Engine::Core});
  const KeyId rc4 = client_.unwrap(fromHex("0102030405"));
  // Three bytes stay three, although the mapping asks for padding.
  EXPECT_EQ(toHex(client_.encrypt(rc4, Bytes(3))), "b23963");
  EXPECT_EQ(codeOf(client_.decrypt(rc4, Bytes(15))), 416u);

  client_.useSymmetric({Family::Aria, Mode::Cbc, Padding::None, KeySize::Bits128, Engine::Aria});
  const KeyId aria = client_.unwrap(kDefaultIv);
  // The known ARIA answer for a single block without an IV. The mapping says CBC, which would have
  // mixed the IV in and changed the block.
  EXPECT_EQ(toHex(firstOf(client_.encrypt(aria, fromHex("00112233445566778899aabbccddeeff")), 16)),
            "d718fbd6ab644c739da95f3be6451778");
  for (const size_t size : {5, 16, 31}) {
    const Bytes cipher = client_.encrypt(aria, Bytes(size, 'x'));
    // At least one byte is added even with Padding::None: 5 bytes grow to 16, while 16 and 31 both
    // grow to 32.
    EXPECT_EQ(cipher.size(), size < 16 ? 16u : 32u);
    EXPECT_EQ(client_.decrypt(aria, cipher), Bytes(size, 'x'));
  }
}

TEST_F(Interface, AnOperationIsOneInitAndOneCallUnderTheWordsOfItsInit) {
  client_.useSymmetric(kAes128);
  const KeyId key = client_.unwrap(Bytes(16));
  const Bytes expected = client_.encrypt(key, kPassword);
  const SessionHandle session = client_.session;
  // Six bytes of text and ten for the padding, as the cipher works in place.
  Bytes buffer = kPassword + Bytes(10);
  uint32_t length = 0;
  const auto encrypt = [&](uint32_t size) {
    return C_Encrypt(session, buffer.data(), size, buffer.data(), &length);
  };

  ASSERT_EQ(C_EncryptInit(session, key), Result::Ok);
  EXPECT_EQ(encrypt(0), Result(416));
  // The refused call before this one already ended the operation, so a correct one now finds none.
  EXPECT_EQ(encrypt(6), Result(145));

  ASSERT_EQ(C_EncryptInit(session, key), Result::Ok);
  EXPECT_EQ(C_DecryptInit(session, key), Result(144));
  // Refused for want of a decryption, but the encryption stays open and is completed below.
  EXPECT_EQ(C_Decrypt(session, buffer.data(), 16, buffer.data(), &length), Result(145));
  client_.useKeyPair(kRsa);
  EXPECT_EQ(codeOf(client_.wrap(key, client_.unwrap(rsaBlob({}, kRsaE, kRsaN)))), 0u);
  // By now the session is mapped to another cipher, and a key was wrapped in between. The open
  // operation still encrypts with AES, because its words were taken at the init.
  ASSERT_EQ(client_.map(Role::Symmetric,
                        {Family::Aria, Mode::Ecb, Padding::None, KeySize::Bits128, Engine::Aria}),
            Result::Ok);
  EXPECT_EQ(encrypt(6), Result::Ok);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(encrypt(6), Result(145));
}

TEST_F(Interface, SymmetricFailuresHaveTheirCodesAndLines) {
  const KeyId key = client_.unwrap(Bytes(16)), longKey = client_.unwrap(Bytes(32));
  const auto expectFailure = [&](uint32_t code, const char* line, auto call) {
    // Compares all that the call prints, so an empty line demands silence.
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(codeOf(call()), code); }), line);
  };
  expectFailure(11, "", [&] { return client_.unwrap(Bytes(20)); });
  expectFailure(14, "", [&] { return client_.unwrap(Bytes(16), key); });
  expectFailure(13, "Key ID or Algorithm Invaild \n",
                [&] { return client_.encrypt(1, kPassword); });
  expectFailure(14, "Key Invalid. can't init operation.\n",
                [&] { return client_.encrypt(longKey, kPassword); });
  // The client's first mapping adds no padding, so 20 bytes can't be split into whole blocks.
  expectFailure(7, "Invalid input length. Check Padding. \n ",
                [&] { return client_.encrypt(key, Bytes(20)); });

  // Encrypted while nothing is padded yet. Under the next mapping it would gain a valid padding
  // block and decrypt without an error.
  const Bytes endsInZero = client_.encrypt(key, Bytes(16));
  client_.useSymmetric(kAes128);
  for (const Bytes& cipher : {endsInZero, client_.encrypt(key, kPassword) + Bytes(1)}) {
    expectFailure(5, "VAULTWORK AES Decrypt Final fail!! check error code[-3003]\n",
                  [&] { return client_.decrypt(key, cipher); });
  }
  // The mapping takes this engine too, and the refusal comes when the cipher is used.
  client_.useSymmetric({Family::Aes, Mode::Cbc, Padding::None, KeySize::Bits128, Engine(4)});
  expectFailure(9, "", [&] { return client_.encrypt(key, kPassword); });
}

TEST_F(Interface, RsaCarriesMessagesAndKeysToThePairsOwner) {
  // Has to live before the pair is generated, as the search for primes draws on it.
  const RepeatableRandomness randomness;
  // The secret starts with a zero byte, which would be lost if it came back from RSA as a plain
  // number.
  const KeyId secret = client_.unwrap(Bytes(1) + noise(15, 1)), longKey = client_.unwrap(Bytes(32));
  client_.useKeyPair(kRsa);
  const KeyId pair = client_.generate();
  const Bytes blob = client_.wrap(pair);
  ASSERT_EQ(blob.size(), 4136u);
  // The private number is left out as zeros, and 0x80 is the modulus length, 128 bytes.
  EXPECT_EQ(Bytes(&blob[4], &blob[528]), Bytes(520) + fromHex("00000080"));
  const KeyId publicKey = client_.unwrap(blob);

  const Bytes cipher = client_.encrypt(publicKey, kPassword, kRsaRoom);
  EXPECT_EQ(client_.decrypt(pair, cipher, kRsaRoom), kPassword);
  EXPECT_EQ(codeOf(client_.decrypt(publicKey, cipher, kRsaRoom)), 14u);
  // OAEP with a 20-byte hash leaves 128 - 2·20 - 2 = 86 bytes of such a modulus, so 87 is one too
  // many.
  EXPECT_EQ(codeOf(client_.encrypt(publicKey, Bytes(87), kRsaRoom)), 5u);
  EXPECT_EQ(codeOf(client_.wrap(longKey, publicKey)), 14u);

  // Wrapped for the public key and opened with the pair. The last check decrypts with the copy
  // what the original encrypted, so both must hold the same bytes.
  const KeyId copy = client_.unwrap(client_.wrap(secret, publicKey), pair);
  client_.useKeyPair({Family::Rsa, Mode::None, Padding::Oaep, KeySize::Bits512, Engine::Core});
  EXPECT_EQ(codeOf(client_.encrypt(publicKey, kPassword, kRsaRoom)), 5u) << "too long a modulus";
  client_.useKeyPair(kEcdh);
  EXPECT_EQ(codeOf(client_.encrypt(publicKey, kPassword, kRsaRoom)), 8u);
  client_.useSymmetric(kAes128);
  EXPECT_EQ(client_.decrypt(copy, client_.encrypt(secret, kPassword)), kPassword);
}

}  // namespace
}  // namespace crypto
