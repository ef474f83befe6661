// Negotiate, session setup and tree connect, byte by byte.
#include "platform/random.h"
#include "primitives/scope_exit.h"
#include "smb/client/extended_security.h"
#include "smb/client/session_commands.h"
#include "smb/scripted_server.h"

namespace {

using namespace test;
using namespace test::command;
using smb::Error;
namespace flag = smb::circuit_flag;

constexpr uint32_t kMoreProcessing = 0xC0000016;
constexpr char kNtlmsspOid[] = "060a 2b06010401823702020a";

Bytes terminated(std::string_view text) { return join({bytesOf(text), {0}}); }

Bytes der(uint8_t tag, const Bytes& content) {
  const size_t size = content.size();
  return join({{tag},
               size < 128 ? Bytes{uint8_t(size)} : Bytes{0x82, uint8_t(size >> 8), uint8_t(size)},
               content});
}

using LogonTest = ScriptedServer;

TEST_F(LogonTest, TheNegotiateOffersOneDialect) {
  auto result = start([&] { return client->negotiate(listener.address()); });
  server = listener.accept();
  EXPECT_EQ(
      serve(kNegotiate, Profile().reply()).all,
      join({fromHex("ff534d42 72 00000000 08 01c8 0000 0000000000000000 0000 ffff 0100 ffff 0000"
                    "00 0c00 02"),
            terminated("NT LM 0.12")}));
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::None);
  EXPECT_EQ(client->negotiation.circuitFlags, kUserLevel | kEncrypted | flag::kSmallServer);
  EXPECT_EQ(client->negotiate(listener.address()), Error::AlreadyConnected);
}

TEST_F(LogonTest, ABadNegotiateReplyIsRefused) {
  const auto changed = [](auto change) {
    Reply reply = Profile().reply();
    change(reply);
    return reply;
  };
  const std::pair<Reply, Error> cases[] = {
      {changed([](Reply& reply) { reply.words.resize(26); }), Error::BadReply},
      {changed([](Reply& reply) { reply.words[0] = 1; }), Error::NotSupported},
      {changed([](Reply& reply) { reply.bytes.pop_back(); }), Error::BadReply},
      {Profile{.maxBuffer = 312}.reply(), Error::BadReply},
      {Profile{.maxBuffer = 313}.reply(), Error::None},
  };
  for (const auto& [reply, error] : cases) {
    restart();
    EXPECT_EQ(negotiate(reply), error) << toHex(reply.words);
    EXPECT_EQ(client->isConnected(), error == Error::None);
  }
}

TEST_F(LogonTest, APlainPasswordGoesOutInOemAndUnicodeComesBack) {
  EXPECT_EQ(
      negotiate(Profile{.mode = kUserLevel, .capabilities = kUnicode, .challenge = {}}.reply()),
      smb::Error::None);
  const Message setup = logOn(0, setupReply(join({terminated("Unix"), terminated("Manager")})));
  EXPECT_EQ(setup.flags2(), 0x0001);
  EXPECT_EQ(slice(setup.words(), 0, 8), fromHex("ff000000 1804 3200"));
  EXPECT_EQ(slice(setup.words(), 10, 16), fromHex("555e0000 0800 0000 00000000 0c000000"));
  EXPECT_EQ(setup.bytes(), join({bytesOf("Password"), terminated("User"), terminated("Domain"),
                                 terminated("Windows"), terminated("REREZ 1.6.5")}));
  EXPECT_EQ(client->serverOs(), "Unix");

  const Message tree = connectTree();
  EXPECT_EQ(tree.userId(), Reply().userId);
  EXPECT_EQ(tree.bytes(), join({{0}, ucs2(uR"(\\SERVER\scans)"), le16(0), terminated("A:")}));
}

TEST_F(LogonTest, ShareLevelSecurityMovesThePasswordToTheTreeConnect) {
  EXPECT_EQ(negotiate(Profile{.mode = 0}.reply()), smb::Error::None);
  EXPECT_EQ(slice(logOn().bytes(), 0, 6), join({{0}, terminated("User")}));
  EXPECT_EQ(
      connectTree("\u00c4rger", smb::ShareType::Printer).bytes(),
      join({terminated("Password"), terminated("\\\\SERVER\\\x8erger"), terminated("?????")}));
}

TEST_F(LogonTest, WithNtlmV2RequiredNoWeakerPasswordLeaves) {
  for (const uint8_t mode : {0, +kUserLevel, kUserLevel | kEncrypted}) {
    restart();
    EXPECT_EQ(negotiate(Profile{.mode = mode}.reply()), smb::Error::None);
    EXPECT_EQ(client->logOn(flag::kNtlmV2Required), Error::Authentication);
    client.reset();
    EXPECT_EQ(server.receivePacket(), std::nullopt);
  }
}

TEST_F(LogonTest, AnNtlmSessionIsSignedWithItsKeyAndResponse) {
  EXPECT_EQ(negotiate(Profile{.mode = kUserLevel | kEncrypted | kMustSign}.reply()),
            smb::Error::None);
  const Message setup = logOn(flag::kNoLmResponse);
  EXPECT_EQ(slice(setup.all, 14, 8), bytesOf("BSRSPLY "));
  EXPECT_EQ(slice(setup.bytes(), 0, 48), join({Bytes(24), fromHex(kNtlmResponse)}));

  auto result = start([&] { return client->connectTree("scans"); });
  const Message tree = expect(kTreeConnect);
  EXPECT_EQ(tree.all, sign(tree.all, 2));
  server.send(framed(sign(Reply().to(tree), 3)));
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::None);
}

TEST_F(LogonTest, DosAccessDeniedIsAnAuthenticationErrorAndAGuestIsMarked) {
  EXPECT_EQ(negotiate(Profile{.capabilities = kUnicode}.reply()), smb::Error::None);
  auto refused = start([&] { return client->logOn(); });
  serve(kSessionSetup, {.status = 0x00050001, .flags2 = kDosErrors});
  EXPECT_EQ(awaitResult(refused, "the refused log-on to end"), Error::Authentication);
  EXPECT_EQ(client->logOn(0, "User", "\xff"), Error::InvalidArgument);

  logOn(0, setupReply(join({{0}, ucs2(u"Windows 5.1")}), 1));
  EXPECT_EQ(client->circuitFlags() & ~0xFFu,
            flag::kGuest | flag::kWindows5 | flag::kHasSession | flag::kSmallServer);
}

TEST_F(LogonTest, ALogonUnderWayKeepsItsCredentials) {
  EXPECT_EQ(negotiate(Profile().reply()), smb::Error::None);
  auto first = start([&] { return client->logOn(0, "First"); });
  const Message setup = expect(kSessionSetup);
  EXPECT_EQ(client->logOn(0, "Second"), Error::InvalidArgument);
  answer(setup, setupReply());
  EXPECT_EQ(awaitResult(first, "the first log-on to end"), Error::None);
  EXPECT_EQ(client->logOn(0, "First"), Error::None);
}

TEST_F(LogonTest, SessionCommandsAreRefusedToOtherThreadsAndInTheWrongState) {
  connect();
  const smb::Locked lock(smb::globalLock());
  EXPECT_EQ(smb_smb_negotiate(circuit(), context, &context), Error::InvalidArgument);
  EXPECT_EQ(smb_smb_ssnsetup(circuit(), context), Error::InvalidArgument);
  EXPECT_EQ(smb_smb_ssnclose(circuit(), context), Error::InvalidArgument);
  EXPECT_EQ(smb_gss_take_server_blob(circuit(), nullptr, {}), Error::BrokenPipe);
  for (const auto event : {smb::IoEvent::Negotiate, smb::IoEvent::SessionSetup}) {
    EXPECT_EQ(smb_iod_post_event(circuit().io, event, &context), Error::AlreadyConnected);
  }
}

TEST_F(LogonTest, OnlyAMatchingCircuitIsShared) {
  connect();
  // A negotiate that shares nothing finds nobody listening.
  listener.close();
  const auto shares = [&](smb::NegotiateRecord record) {
    SmbClient other;
    other.negotiation = record;
    const bool connected = !failed(other.negotiate(listener.address()));
    EXPECT_EQ(bool(other.negotiation.options & record.kReused), connected);
    return connected;
  };
  const auto ofUser = [](std::string_view user) {
    smb::NegotiateRecord record;
    user.copy(record.userName, user.size());
    return record;
  };
  EXPECT_TRUE(shares({}));
  EXPECT_TRUE(shares(ofUser("User")));
  EXPECT_FALSE(shares(ofUser("Other")));
  EXPECT_FALSE(shares({.options = smb::NegotiateRecord::kReused, .ownerId = 1}));
  EXPECT_FALSE(shares({.requestedFlags = flag::kPrivate}));
  EXPECT_FALSE(shares({.requestedFlags = flag::kGuest}));

  SmbClient second;
  ASSERT_EQ(second.negotiate(listener.address()), Error::None);
  EXPECT_EQ(second.logOn(0, "User", "guess"), Error::Authentication);
  EXPECT_EQ(second.logOn(0, "Other", ""), Error::Authentication);
  EXPECT_EQ(second.logOn(0, "", ""), Error::None);
  EXPECT_EQ(second.control(smb::Control::Cancel), Error::None);
  EXPECT_FALSE(shares({}));
}

TEST_F(LogonTest, LongShareNamesAreComparedWhole) {
  EXPECT_EQ(negotiate(Profile().reply()), smb::Error::None);
  logOn();
  connectTree(std::string(240, 'x') + 'a');
  SmbClient second;
  EXPECT_EQ(second.negotiate(listener.address()), smb::Error::None);
  auto result = start([&] { return second.connectTree(std::string(240, 'x') + 'b'); });
  serve(kTreeConnect, {.status = 0xC00000CC});
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::NoEntry);
  EXPECT_EQ(second.connectTree(std::string(240, 'x') + 'a'), Error::None);
}

class NtlmsspTest : public ScriptedServer {
 protected:
  struct Challenge {
    uint32_t flags = 1;
    Bytes name = ucs2(u"Domain");
    Bytes information = join({fromHex("0200 0c00"), ucs2(u"Domain"), le32(0)});
    uint32_t informationShift = 0;

    Bytes token() const {
      const auto field = [](const Bytes& part, size_t offset) {
        return join({le16(part.size()), le16(part.size()), le32(offset)});
      };
      const Bytes message = join(
          {terminated("NTLMSSP"), le32(2), field(name, 48), le32(flags), Profile().challenge,
           Bytes(8), field(information, 48 + name.size() + informationShift), name, information});
      return der(0xA1, der(0x30, join({fromHex("a003 0a0101"), der(0xA1, fromHex(kNtlmsspOid)),
                                       der(0xA2, der(0x04, message))})));
    }
  };

  static Reply carrying(const Bytes& token, uint32_t status = 0, uint16_t action = 0) {
    return {join({fromHex("ff000000"), le16(action), le16(token.size())}), token, status};
  }

  static Bytes tokenIn(const Message& request) {
    return slice(request.bytes(), 0, le16At(request.words(), 14));
  }

  // The part of the AUTHENTICATE message that the field at that offset points to.
  static Bytes partOf(const Bytes& token, size_t field) {
    const size_t start = std::string(token.begin(), token.end()).find("NTLMSSP");
    return slice(token, start + le32At(token, start + field + 4), le16At(token, start + field));
  }

  // Returns once the first token has been answered.
  std::future<Error> begin(const Bytes& challenge, uint32_t flags = 0,
                           Profile profile = {.capabilities = kUnicode}) {
    restart();
    profile.capabilities |= kExtendedSecurity;
    profile.challenge.clear();
    EXPECT_EQ(negotiate(profile.reply()), smb::Error::None);
    auto result = start([=, this] { return client->logOn(flags, "Rene\u0301", "Password", ""); });
    firstRequest = serve(kSessionSetup, carrying(challenge, kMoreProcessing));
    return result;
  }

  Message firstRequest;
};

TEST_F(NtlmsspTest, TheTokensFollowTheServersCharacterSet) {
  auto result = begin(Challenge().token(), flag::kTakeServerDomain,
                      {.mode = kUserLevel | kMustSign, .capabilities = kUnicode});
  EXPECT_EQ(
      tokenIn(firstRequest),
      join({fromHex("6040 0606 2b0601050502 a036 3034 a00e 300c"), fromHex(kNtlmsspOid),
            fromHex("a222 0420"), terminated("NTLMSSP"), le32(1), le32(0xA0088215), Bytes(16)}));
  EXPECT_EQ(firstRequest.userId(), 0);
  EXPECT_EQ(firstRequest.treeId(), 0);
  Bytes token = tokenIn(serve(kSessionSetup, carrying({})));
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::None);
  EXPECT_EQ(partOf(token, 28), ucs2(u"Domain"));
  EXPECT_EQ(partOf(token, 36), ucs2(u"Ren\u00e9"));
  EXPECT_EQ(partOf(token, 44), ucs2(u"SCANNER"));

  result = begin(Challenge{.flags = 2}.token(), flag::kNtlmResponses | flag::kNoLmResponse, {});
  EXPECT_EQ(le32At(tokenIn(firstRequest), 46), 0xA0000206);
  token = tokenIn(serve(kSessionSetup, carrying({})));
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::None);
  EXPECT_EQ(partOf(token, 12), Bytes());
  EXPECT_EQ(partOf(token, 20), fromHex(kNtlmResponse));
  EXPECT_EQ(partOf(token, 36), bytesOf("Ren\x82"));
}

TEST_F(NtlmsspTest, ALongTokenGoesOutInChunks) {
  const Challenge challenge{.information = join({fromHex("0100 f401"), noise(500, 3), le32(0)})};
  auto result = begin(challenge.token(), 0, {.maxBuffer = 712, .capabilities = kUnicode});
  const Bytes first = tokenIn(serve(kSessionSetup, carrying({}, kMoreProcessing)));
  const Bytes token = join({first, tokenIn(serve(kSessionSetup, carrying({})))});
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::None);
  EXPECT_EQ(first.size(), 400u);
  EXPECT_EQ(slice(partOf(token, 20), 44, challenge.information.size()), challenge.information);
}

TEST_F(NtlmsspTest, ABadChallengeEndsTheLogon) {
  const Bytes good = Challenge().token();
  for (const Bytes& token :
       {Bytes(), slice(good, 0, good.size() - 1), Challenge{.flags = 2}.token(),
        Challenge{.name = {}}.token(), Challenge{.informationShift = 1}.token(),
        Challenge{.informationShift = 0xFFFFFFB0}.token()}) {
    EXPECT_EQ(awaitResult(begin(token), "the log-on to end"), Error::Authentication)
        << toHex(token);
  }
}

TEST_F(NtlmsspTest, OnlyACompletedNegotiationIsALogon) {
  const auto inState = [](uint8_t state) {
    return join({fromHex("a107 3005 a003 0a01"), {state}});
  };
  const std::pair<Reply, Error> cases[] = {
      {carrying(inState(0)), Error::None},
      {carrying(inState(1)), Error::Authentication},
      {carrying(inState(2)), Error::Authentication},
      {carrying(inState(0), kMoreProcessing), Error::Authentication},
      {carrying({}, 0xC0000071), Error::PasswordExpired},
  };
  for (const auto& [reply, error] : cases) {
    auto result = begin(Challenge().token());
    serve(kSessionSetup, reply);
    EXPECT_EQ(awaitResult(result, "the client's call to return"), error) << toHex(reply.bytes);
  }
}

TEST_F(NtlmsspTest, AGuestSessionIsAcceptedOnlyWhenTheServerAnnouncedIt) {
  auto result = begin(Challenge().token());
  serve(kSessionSetup, carrying({}, 0, 1));
  serve(kLogoff);
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::Authentication);

  result = begin(Challenge{.information = fromHex("0600 0400 02000000 00000000")}.token());
  serve(kSessionSetup, carrying({}, 0, 1));
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::None);
  EXPECT_TRUE(client->circuitFlags() & flag::kGuest);
}

TEST_F(NtlmsspTest, NoResponseLeavesThatIsWeakerThanAskedFor) {
  EXPECT_EQ(awaitResult(begin(Challenge().token(), flag::kNtlmV2Required | flag::kNtlmResponses),
                        "the log-on to end"),
            Error::Authentication);

  platform::replaceRandomSource([](std::span<uint8_t>) { return false; });
  const primitives::ScopeExit restore([] { platform::replaceRandomSource(nullptr); });
  EXPECT_EQ(awaitResult(begin(Challenge().token()), "the log-on to end"), Error::Authentication);
}

TEST_F(NtlmsspTest, AKerberosOfferIsReportedButNotTakenUp) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"server$@REALM", "cifs/server@REALM"},
      {"host/server@REALM", "host/server@REALM"},
      {"server", "cifs/server"}};
  for (const auto& [hint, principal] : cases) {
    const Bytes fields = join({der(0xA0, der(0x30, fromHex("0609 2a864886f712010202"))),
                               der(0xA3, der(0x30, der(0xA0, der(0x1B, bytesOf(hint)))))});
    const Bytes offer =
        der(0x60, join({fromHex("0606 2b0601050502"), der(0xA0, der(0x30, fields))}));
    restart();
    EXPECT_EQ(
        negotiate(Profile{
            .capabilities = kExtendedSecurity, .challenge = {}, .blob = join({Bytes(16), offer})}
                      .reply()),
        Error::None);
    EXPECT_STREQ(client->negotiation.serverPrincipal, principal);
    EXPECT_EQ(client->circuitFlags() & (flag::kKerberosOffered | flag::kUseNtlmssp),
              flag::kKerberosOffered);
    EXPECT_EQ(client->logOn(flag::kKerberos), Error::Authentication);
  }
}

}  // namespace
