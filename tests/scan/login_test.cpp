/*
 * Opens jobs on scripted devices that demand a login or encryption, and checks what is sent, which
 * status comes back and how many keys remain. Peer plays the device's side of the key agreement
 * with real keys: its public key goes into the scripted reply, and from the host's recorded
 * request it derives the shared key that encrypts credentials and blocks. The crypto layer must be
 * started before a Peer is made, hence the order of the fixture's members.
 */
#include "scan/cral/session.h"
#include "scan/session_fixture.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using namespace CrALSDK;
using enum QTRXAccountingMode;

// Both feature values include the extended inquiry's bit 0x01, so opening takes two inquiry
// replies; 0x02 announces encryption and 0x04 a login.
constexpr uint8_t kEncrypting = 0x03;
constexpr uint8_t kAuthenticating = 0x05;
constexpr size_t kKeyRequest = 3;  // places in the device's record
constexpr size_t kLoginRequest = 4;

// The device's half of a key agreement.
class Peer {
 public:
  Peer() {
    uint32_t size = 0;
    EXPECT_EQ(session_.open(), SCrALResult::SUCCESS);
    EXPECT_EQ(session_.generateKeyPair(own_), SCrALResult::SUCCESS);
    EXPECT_EQ(own_.wrapKey(std::span(keyReply).subspan(10, 240), size), SCrALResult::SUCCESS);
  }

  // Works only after the job has sent its key request, because the host's public key is read from
  // it; at() throws otherwise. Padding adds 1 to 16 bytes: 5 become 16, and 16 become 32.
  Bytes encrypt(const Job& job, const Bytes& plain) {
    SCrALKey host, shared;
    EXPECT_EQ(
        session_.unwrapKey(
            std::span<const uint8_t>(job.device.requests().at(kKeyRequest)).subspan(5, 240), host),
        SCrALResult::SUCCESS);
    EXPECT_EQ(session_.deriveKey(own_, host, SCrALDerivation::Aes128, shared),
              SCrALResult::SUCCESS);
    Bytes encrypted(shared.encryptedSize(uint32_t(plain.size())));
    uint32_t size = 0;
    EXPECT_EQ(shared.symmetricEncrypt(plain, encrypted, size), SCrALResult::SUCCESS);
    return encrypted;
  }

  Wire keyReply = longReply();

 private:
  SCrALSession session_;
  SCrALKey own_;
};

class LoggingIn : public Test {
 protected:
  // An empty loginReply adds nothing to the stream, so the last reply then answers the command
  // after the key exchange.
  QTRXStatus open(Job& job, uint8_t features, const Bytes& loginReply, uint8_t compression = 0) {
    job.parameters.objectPosition = false;
    return job.open({inquiryReply(features), longReply(), shortReply(), peer.keyReply, loginReply,
                     shortReply().put8(17, compression)});
  }

  // The peer keeps its key pair throughout.
  static size_t keysOfTheHost() { return crypto::storedKeyCount() - 1; }

  StartedCrypto crypto;
  Peer peer;
};

TEST_F(LoggingIn, EachAccountingModeSendsWhatItNeeds) {
  // Empty text is looked for before excess length, so no user ID with a password of 65 counts as
  // empty. What a mode does not send is not checked: ID_ONLY passes with that same password.
  const struct {
    QTRXAccountingMode mode;
    size_t userId, password;
    QTRXStatus expected;
    uint8_t kind = 0, sentUserId = 0, sentPassword = 0;
  } cases[] = {
      {ACCOUNTING, 5, 16, SUCCESS, 0, 16, 32},
      {ACCOUNTING, 129, 64, SUCCESS, 0, 144, 80},
      {ACCOUNTING, 130, 0, INVALID_PARAMETER},
      {ACCOUNTING, 5, 65, INVALID_PARAMETER},
      {ACCOUNTING, 0, 65, USER_ID_OR_PASSWORD_IS_EMPTY},
      {ACCOUNTING, 5, 0, USER_ID_OR_PASSWORD_IS_EMPTY},
      {ID_ONLY, 5, 65, SUCCESS, 1, 16, 0},
      {UP_TOKEN, 5, 0, SUCCESS, 2, 16, 0},
      {UP_TOKEN, 0, 5, USER_ID_OR_PASSWORD_IS_EMPTY},
      {PINCODE_PASSWORD, 0, 5, SUCCESS, 3, 0, 16},
      {PINCODE_PASSWORD, 130, 0, SUCCESS, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Job job;
    const std::string userId(c.userId, 'u'), password(c.password, 'p');
    job.parameters = {
        .userId = userId.c_str(), .password = password.c_str(), .accountingMode = c.mode};
    ASSERT_EQ(open(job, kAuthenticating, c.expected == SUCCESS ? longReply() : Bytes()),
              c.expected);
    if (c.expected != SUCCESS) {
      EXPECT_EQ(job.sent(), "121316640617");
      continue;
    }
    // The sizes are those after padding. The longest user ID, 129 characters, becomes 144 bytes
    // from byte 10 and ends just before the password's size at 154.
    Wire expected =
        Wire(255, "1b a8 66 fb").put8(4, c.kind).put32(6, c.sentUserId).put32(154, c.sentPassword);
    if (c.sentUserId != 0) expected.put(10, peer.encrypt(job, bytesOf(userId)));
    if (c.sentPassword != 0) expected.put(158, peer.encrypt(job, bytesOf(password)));
    EXPECT_EQ(job.device.requests().at(kLoginRequest), expected);
  }
}

TEST_F(LoggingIn, ARefusalGivesItsStatusAndLeavesNoKeys) {
  const std::pair<Bytes, QTRXStatus> cases[] = {
      {longReply().put8(9, 1), INVALID_ID},
      {longReply().put8(9, 2), INVALID_PASSWORD},
      {longReply().put8(9, 3), NO_PERMISSION},
      {longReply().put8(9, 4), EXCEEDED_ACCOUNT_QUOTA},
      {longReply().put8(9, 255), AUTHENTICATION_ERROR},
      {longReply().put8(9, 7), SECURITY_ERROR},
      {longReply(kCheckCondition, kState, 0x100), LOCKED},
  };
  for (const auto& [reply, expected] : cases) {
    Job job;
    job.parameters = {.userId = "u", .password = "p"};
    EXPECT_EQ(open(job, kAuthenticating, reply), expected);
    EXPECT_EQ(keysOfTheHost(), 0u);
  }
}

TEST_F(LoggingIn, AnUnknownKeySizeEndsItAfterTheExchange) {
  Job job;
  // Byte 17 of the extended reply names the key size, and 2 is unknown. By the time this counts
  // the keys are exchanged, so they must be removed again.
  EXPECT_EQ(
      job.open({inquiryReply(kEncrypting), longReply().put8(17, 2), shortReply(), peer.keyReply}),
      SECURITY_ERROR);
  EXPECT_EQ(job.sent(), "121316640617");
  EXPECT_EQ(keysOfTheHost(), 0u);
}

TEST_F(LoggingIn, TheKeysGoEvenWhenAbortFails) {
  Job job;
  ASSERT_EQ(open(job, kEncrypting, {}), SUCCESS);
  EXPECT_EQ(job.sent(), "1213166424");
  // The host's own pair, the device's public key and the shared key.
  EXPECT_EQ(keysOfTheHost(), 3u);
  job.device.reply(shortReply(kCancel));
  EXPECT_EQ(job.session.close(), CANCEL);
  EXPECT_EQ(keysOfTheHost(), 0u);
}

TEST_F(LoggingIn, BlocksAreDecryptedInWholeCipherBlocks) {
  Job job;
  ASSERT_EQ(open(job, kEncrypting, {}, 6), SUCCESS);
  // 980 bytes become 992 with padding, and 8 stray bytes fill the block to 1000. The 8 make no
  // whole cipher block and are dropped; the padding comes out as zeros, so 992 bytes are handed
  // out.
  Bytes plain = noise(980, 4);
  ASSERT_EQ(job.fetch({blockReply(kLinkBlock, 1000), peer.encrypt(job, plain), noise(8, 5)}),
            SUCCESS);
  plain.resize(992);
  EXPECT_EQ(bytesIn(job.block), plain);

  ASSERT_EQ(job.fetch({blockReply(kEndBlock, 32), peer.encrypt(job, noise(16, 6))}), SUCCESS);
  EXPECT_EQ(job.block.getDataType(), QTRXDataType::NULL_DATA);
  EXPECT_TRUE(job.block.isLastBlock());
}

TEST_F(LoggingIn, BlocksThatDoNotDecryptOrDoNotFitAreNotHandedOut) {
  Job job;
  ASSERT_EQ(open(job, kEncrypting, {}), SUCCESS);
  // 48 bytes encrypt to 64. Without the last 16 there is no valid padding and decryption fails;
  // with them the 48 plain bytes are enough for 4 by 4 but not for 4 by 6.
  const Bytes encrypted = peer.encrypt(job, Bytes(48));
  const Bytes withoutPadding(encrypted.begin(), encrypted.begin() + 48);
  EXPECT_EQ(job.fetch({blockReply(kLinkBlock, 48, 4, 4), withoutPadding}), SECURITY_ERROR);
  EXPECT_EQ(job.block.getDataType(), QTRXDataType::UNDEFINED);
  EXPECT_EQ(job.fetch({blockReply(kLinkBlock, 64, 4, 6), encrypted}), INVALID_PARAMETER);
  EXPECT_EQ(job.fetch({blockReply(kLinkBlock, 64, 4, 4), encrypted}), SUCCESS);
}

TEST(LoggingInWithoutTheFramework, IsASecurityError) {
  Job job;
  EXPECT_EQ(job.open({inquiryReply(kEncrypting), longReply()}), SECURITY_ERROR);
  EXPECT_THAT(job.log.messages(),
              Contains("SCrALSessionInstance::open: C_OpenSession failed: CrAL not initialized"));
}

TEST(CryptoLayer, RefusesKeysOfTheWrongKindAndReplacesOldOnes) {
  using enum SCrALResult;
  const StartedCrypto crypto;
  SCrALSession session;
  SCrALKey pair, shared;
  Bytes room(240);
  uint32_t size = 0;
  EXPECT_EQ(session.generateKeyPair(pair), MISUSE);
  EXPECT_EQ(pair.wrapKey(room, size), MISUSE);
  EXPECT_EQ(pair.wrappedSize(), 1u);
  ASSERT_EQ(session.open(), SUCCESS);
  EXPECT_EQ(session.open(), MISUSE);
  EXPECT_EQ(session.deriveKey(pair, pair, SCrALDerivation::Aes128, shared), MISUSE);

  ASSERT_EQ(session.generateKeyPair(pair), SUCCESS);
  // A second pair must replace the first, not join it, so one stored key remains.
  ASSERT_EQ(session.generateKeyPair(pair), SUCCESS);
  EXPECT_EQ(crypto::storedKeyCount(), 1u);
  EXPECT_EQ(session.unwrapKey(Bytes(239), shared), INVALID_PARAMETER);
  EXPECT_EQ(session.deriveKey(pair, pair, SCrALDerivation(2), shared), INVALID_PARAMETER);
  ASSERT_EQ(session.deriveKey(pair, pair, SCrALDerivation::Aes256, shared), SUCCESS);
  EXPECT_EQ(session.deriveKey(shared, pair, SCrALDerivation::Aes256, shared), INVALID_PARAMETER);
  // INVALID_PARAMETER instead of MISUSE shows that shared still holds a key after the failed
  // derivation above.
  EXPECT_EQ(shared.wrapKey(room, size), INVALID_PARAMETER);
  EXPECT_EQ(pair.symmetricEncrypt(Bytes(16), room, size), INVALID_PARAMETER);
  // With padding, 240 bytes need 256, more than the room has.
  EXPECT_EQ(shared.symmetricEncrypt(Bytes(240), room, size), INVALID_PARAMETER);
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK::Inner
