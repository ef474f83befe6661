/*
 * Checks key agreement and the cipher against published examples, so that the simulator does not
 * merely agree with itself. The agreement takes the host's public point as a blob and yields the
 * scanner's own blob and a session key; the cipher works with such a key.
 */
#include <gtest/gtest.h>

#include "simulator/cipher.h"
#include "simulator/key_agreement.h"
#include "support/bytes.h"

namespace simulator {
namespace {

using test::fromHex;

// Builds a 240-byte blob around a point. Each 20-byte coordinate follows a byte that holds its
// length: x at 92 to 111, y at 168 to 187.
Bytes blobOf(std::string_view x, std::string_view y) {
  Bytes blob(240);
  blob[91] = blob[167] = 20;
  Range{92, 20}.set(blob, fromHex(x));
  Range{168, 20}.set(blob, fromHex(y));
  return blob;
}

TEST(KeyAgreement, GivesTheValuesOfGec2AndRefusesAPointOffTheCurve) {
  Bytes host = blobOf("51B4496FECC406ED0E75A24A3C03206251419DC0",
                      "C2321FA28CACBC499095D830DDCE6A9CEB99128C");
  const Bytes secret = fromHex("4577FEEE2870CF9AFB3246B2429CC9C0BA383BDF");

  const Agreement agreement = agreeOnKey(host, secret, {}).value();
  EXPECT_EQ(agreement.publicBlob, blobOf("49B41E0E9C0369C2328739D90F63D56707C6E5BC",
                                         "26A26111CAE07162E049720BD134337592042716"));
  EXPECT_EQ(agreement.sessionKey, fromHex("CA7C0F8C3FFA87A96E1B74AC8E6AF594"));
  // The longer key begins with the same 16 bytes as the shorter one and goes on from there.
  EXPECT_EQ(agreeOnKey(host, secret, {.keySize = KeySize::Aes256}).value().sessionKey,
            fromHex("CA7C0F8C3FFA87A96E1B74AC8E6AF594347BB40A CA7D0D8F3BFF81AE66127EA7"));

  // One changed bit in y is enough to leave the curve.
  host[168] ^= 1;
  EXPECT_FALSE(agreeOnKey(host, secret, {}));
}

TEST(Cipher, GivesTheBlocksOfSp80038AAndPadsThem) {
  const Bytes plain = fromHex("6bc1bee22e409f96e93d7e117393172a");
  const std::pair<const char*, const char*> cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd6"},
  };
  for (const auto& [key, firstBlock] : cases) {
    // The expected blocks are those of the standard's CBC examples, so the default vector has to
    // equal the one used there.
    const Cipher cipher{fromHex(key), Security().iv};
    Bytes encrypted = cipher.encrypt(plain);
    // A full block of text still gets padding, which adds a second block.
    EXPECT_EQ(encrypted.size(), 32u);
    EXPECT_EQ(cipher.decrypt(encrypted), plain);
    encrypted.resize(16);
    EXPECT_EQ(encrypted, fromHex(firstBlock));
    // Without that second block the text ends in no valid padding, and decryption reports failure.
    EXPECT_FALSE(cipher.decrypt(encrypted));
  }
}

}  // namespace
}  // namespace simulator
