// The client against a real server, directly and through a relay.
#include "smb/support/samba.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <set>

#include "smb/support/commands.h"
#include "smb/support/deadline_clock.h"
#include "smb/support/relay.h"
#include "smb/support/wire.h"
#include "support/temp_folder.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;
using namespace smb::circuit_flag;
using namespace test;
using namespace test::command;
using smb::Control;
using smb::Error;
using testing::Contains;
using testing::ElementsAre;

// In a NetBIOS packet.
constexpr size_t kCommandOffset = 4 + 4;
// Flags2 is a little-endian 16-bit field at bytes 10 and 11 of the SMB header, so a flag such as
// 0x0800 is bit 0x08 of this byte.
constexpr size_t kFlags2HighByte = 4 + 11;
constexpr size_t kSignatureOffset = 4 + 14;

// Reads the shared folder on disk instead of asking the client, so that a mistake which the client
// makes alike in writing and reading still shows.
Bytes fileIn(const Samba& samba, const char* name) {
  return bytesOf(readFile(samba.folder() / name));
}

// The tests' probe that connection, session and tree still work: it changes nothing on the share,
// and with signing on it fails once the two sides' sequence numbers have drifted apart.
Error queryDisk(const SmbClient& client) { return client.request(kQueryDisk, {}).error; }

// Both with and without signatures.
class SambaTest : public testing::TestWithParam<Samba::Signing> {
 protected:
  // TRANS2_FIND_FIRST2 for the names in the share, all in one go.
  SmbTransactionReply listNames() {
    constexpr uint16_t kFindFirst = 1;
    // The fields are little-endian. Attributes of zero leave out directories, and so the entries .
    // and .., while e803 asks for up to 1000 names, well above the 208 that the test creates. The
    // pattern at the end is * in UCS-2 with its null.
    const Bytes parameters = fromHex("0000 e803 0100 0301 00000000 2a00 0000");
    return client.transact({.setup = {kFindFirst}, .parameters = parameters});
  }

  // Members are destroyed in reverse order, so the server outlives the relay that forwards to it
  // and the client that still has farewells to send.
  Samba samba{GetParam()};
  // Whatever the test waits for once Samba has started, in the client's calls and farewells.
  const Watchdog watchdog{"the test with Samba to end", kLongestJob};
  SmbRunning running;
  // Stands between client and server just for the tests that connect to relay.address(); those
  // that use samba.address() bypass it.
  Relay relay{samba.address()};
  SmbClient client;
};

// With the empty prefix a test is called SambaTest.Name/Signed or SambaTest.Name/Unsigned.
INSTANTIATE_TEST_SUITE_P(, SambaTest,
                         testing::Values(Samba::Signing::Optional, Samba::Signing::Mandatory),
                         [](const auto& signing) {
                           return signing.param == Samba::Signing::Optional ? "Unsigned" : "Signed";
                         });

TEST_P(SambaTest, AFileIsWrittenAndReadBack) {
  client.connect(samba.address());
  EXPECT_EQ(bool(client.circuitFlags() & kSignaturesRequired),
            GetParam() == Samba::Signing::Mandatory);
  EXPECT_THAT(client.serverOs(), testing::StartsWith("Windows"));

  // The odd length leaves a short last piece whenever the transfer is split into pieces of an even
  // size.
  const Bytes page = noise(1'000'003, 1);
  const uint16_t file = client.open(u"page.ppm");
  Bytes written = page;
  ASSERT_EQ(client.write(file, 0, written), Error::None);
  EXPECT_EQ(written.size(), page.size());

  // Asks for 70000 bytes more than the file has. The read has to stop at the end of the file and
  // cut the buffer to what arrived, or the comparison with the page fails.
  Bytes read(page.size() + 70000);
  ASSERT_EQ(client.read(file, 0, read), Error::None);
  EXPECT_TRUE(read == page);
  client.close(file);
  EXPECT_TRUE(fileIn(samba, "page.ppm") == page);
  EXPECT_EQ(client.read(file, 0, read), Error::BadDescriptor);
}

TEST_P(SambaTest, OffsetsReachBeyondFourGibibytes) {
  // 2^32 + 5, so that losing the upper 32 bits would turn it into 5. The write puts "far out"
  // there, and reading from 4 bytes further on gives "out".
  constexpr uint64_t kOffset = 0x1'0000'0005;
  client.connect(samba.address());
  const uint16_t file = client.open(u"sparse");
  Bytes bytes = bytesOf("far out");
  ASSERT_EQ(client.write(file, kOffset, bytes), Error::None);
  bytes.resize(100);
  ASSERT_EQ(client.read(file, kOffset + 4, bytes), Error::None);
  EXPECT_EQ(bytes, bytesOf("out"));
  // The buffer is down to three bytes by now. Had the offset been cut to 32 bits, "far" would
  // stand here; a hole in the file reads as zeros.
  ASSERT_EQ(client.read(file, 5, bytes), Error::None);
  EXPECT_EQ(bytes, Bytes(3));
}

TEST_P(SambaTest, AWrongPasswordIsRefusedAndTheRightOneThenWorks) {
  ASSERT_EQ(client.negotiate(samba.address()), Error::None);
  // Differs from the right password just in the case of one letter. The next attempt follows
  // without a new negotiate, so the refusal must leave the connection usable.
  EXPECT_EQ(client.logOn(0, "alice", "password"), Error::Authentication);
  ASSERT_EQ(client.logOn(kNtlmV2Required | kTakeServerDomain, "alice", "Password", ""),
            Error::None);
  EXPECT_EQ(client.connectTree("nowhere"), Error::NoEntry);
  EXPECT_EQ(client.connectTree("scans"), Error::None);
}

TEST_P(SambaTest, NtlmResponsesInNtlmsspLogOn) {
  ASSERT_EQ(client.negotiate(samba.address()), Error::None);
  EXPECT_EQ(client.logOn(kNtlmResponses, "alice", "wrong"), Error::Authentication);
  ASSERT_EQ(client.logOn(kNtlmResponses), Error::None);
  ASSERT_EQ(client.connectTree("scans"), Error::None);
  EXPECT_EQ(queryDisk(client), Error::None);
}

// Samba does not sign such a session, whatever its setting.
TEST(UnsignedSambaTest, NtlmWithoutExtendedSecurityLogsOn) {
  const Samba samba;
  const Watchdog watchdog("the test with Samba and the relay to end", kLongestJob);
  const SmbRunning running;
  Relay relay(samba.address());
  SmbClient client;
  relay.onRequest([](Bytes& packet, Connection& server) {
    constexpr uint8_t kExtendedSecurity = 0x08;
    // Without this flag the server believes that the client cannot do extended security and
    // replies in the old form, which the client then follows with a single session setup instead
    // of the two that NTLMSSP takes.
    if (packet[kCommandOffset] == kNegotiate) packet[kFlags2HighByte] &= ~kExtendedSecurity;
    server.send(packet);
    return true;
  });
  client.connect(relay.address());
  EXPECT_EQ(queryDisk(client), Error::None);
  EXPECT_THAT(relay.takeCommands(),
              ElementsAre(kNegotiate, kSessionSetup, kTreeConnect, kQueryDisk));
  EXPECT_THAT(client.serverOs(), testing::StartsWith("Windows"));
}

// An anonymous circuit sends two empty passwords, or in NTLMSSP one LM byte of zero, no NT response
// and the anonymous flag; and it checks no signature of a reply, which no key makes.
TEST_P(SambaTest, AnAnonymousCircuitSendsNoPasswordAndChecksNoSignature) {
  // Past the framing, the header and the word count, 14 bytes of other parameters precede the two
  // 16-bit password lengths, which are read together as four bytes.
  constexpr size_t kPasswordLengths = 4 + 32 + 1 + 14;  // of a session setup without NTLMSSP
  // The NTLMSSP signature with its null, then message type 3 as a little-endian 32-bit word.
  constexpr uint8_t kAuthenticate[] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 3, 0, 0, 0};
  constexpr uint32_t kAnonymousFlag = 0x800;
  // Guards what the hooks share with the test, since they run while the client's calls are under
  // way.
  std::mutex mutex;
  std::vector<Bytes> setups;
  bool spoilsSignatures = false;
  relay.onReply([&](Bytes& packet, Connection& receiver) {
    const std::lock_guard lock(mutex);
    if (spoilsSignatures) packet[kSignatureOffset] ^= 1;
    receiver.send(packet);
    return true;
  });
  for (const bool hidesExtendedSecurity : {false, true}) {
    relay.onRequest([&](Bytes& packet, Connection& server) {
      const std::lock_guard lock(mutex);
      if (packet[kCommandOffset] == kNegotiate && hidesExtendedSecurity) {
        packet[kFlags2HighByte] &= ~0x08;
      }
      if (packet[kCommandOffset] == kSessionSetup) setups.push_back(packet);
      server.send(packet);
      return true;
    });
    SmbClient anonymous;
    ASSERT_EQ(anonymous.negotiate(relay.address()), Error::None);
    ASSERT_EQ(anonymous.logOn(kAnonymous, "", "", ""), Error::None);
    {
      // The lock must go before connectTree below: its packets pass through hooks that take the
      // same mutex, and the call would wait for them forever.
      const std::lock_guard lock(mutex);
      ASSERT_FALSE(setups.empty());
      // NTLMSSP takes several session setups, and the last one carries the authenticate message.
      const Bytes& last = setups.back();
      if (hidesExtendedSecurity) {
        EXPECT_EQ(slice(last, kPasswordLengths, 4), Bytes(4)) << "the password lengths";
      } else {
        const auto message = std::search(last.begin(), last.end(), std::begin(kAuthenticate),
                                         std::end(kAuthenticate));
        ASSERT_NE(message, last.end());
        const size_t at = message - last.begin();
        EXPECT_EQ(slice(last, at + 12, 2), le16(1)) << "the LM response's length";
        // The offset stored at byte 16 counts from the start of the NTLMSSP message, not of the
        // packet, hence the added position.
        EXPECT_EQ(last.at(at + primitives::loadLittle<uint32_t>(&last[at + 16])), 0);
        EXPECT_EQ(slice(last, at + 20, 2), le16(0)) << "the NT response's length";
        EXPECT_TRUE(primitives::loadLittle<uint32_t>(&last[at + 60]) & kAnonymousFlag);
      }
      // Set once the log-on is over, so that the tree connect's reply is the first to arrive with
      // a changed signature.
      spoilsSignatures = true;
    }
    EXPECT_EQ(anonymous.connectTree("IPC$", smb::ShareType::Ipc), Error::None);
    EXPECT_TRUE(anonymous.circuitFlags() & kAnonymous);
    // Declared after the client and therefore released before the client's destructor runs, whose
    // farewells need the mutex in the hooks.
    const std::lock_guard lock(mutex);
    spoilsSignatures = false;
    setups.clear();
  }
}

TEST_P(SambaTest, AReplyInSeveralPiecesIsPutTogether) {
  std::set<Bytes> names;
  for (char16_t a = 'a'; a <= 'z'; ++a) {
    for (char16_t b = 'a'; b <= 'h'; ++b) {
      // 100 characters make 200 bytes in UCS-2. With 12 bytes before each name, 208 entries come
      // to at least 208 * 212 = 44096 bytes, too many for one reply.
      const std::u16string name = std::u16string(50, a) + std::u16string(50, b);
      writeFile(samba.folder() / name, "");
      names.insert(ucs2(name));
    }
  }
  client.connect(relay.address());
  int pieces = 0;
  relay.onReply([&](Bytes& packet, Connection& receiver) {
    ++pieces;
    receiver.send(packet);
    return true;
  });
  const SmbTransactionReply reply = listNames();
  // The hook refers to a local counter, and the relay outlives the test's body, so it is taken out
  // before the farewells' replies pass through.
  relay.onReply({});
  ASSERT_EQ(reply.error, Error::None);
  EXPECT_GE(pieces, 3);

  std::set<Bytes> listed;
  // The count of entries is the second word of the reply's parameters. Each entry begins with the
  // distance to the next one, has its name's length in bytes at 8 and the name at 12. The count
  // ends the loop, so the last entry's distance does not matter.
  for (size_t left = le16At(reply.parameters, 2), at = 0; left > 0; --left) {
    listed.insert(slice(reply.data, at + 12, le32At(reply.data, at + 8)));
    at += le32At(reply.data, at);
  }
  EXPECT_TRUE(listed == names) << listed.size() << " names";
  EXPECT_EQ(queryDisk(client), Error::None);
}

TEST_P(SambaTest, ParametersAndDataGoOutInSecondaries) {
  constexpr uint16_t kSetPathInformation = 6;
  constexpr uint16_t kEndOfFileLevel = 1020;
  writeFile(samba.folder() / "grows", "");
  client.connect(relay.address());
  // Drops the commands of the connect, so that the exact list below starts with the transaction.
  relay.takeCommands();

  // The file's new size leads the data, which travels behind more than a piece of parameters.
  const SmbTransactionReply reply = client.transact({
      .setup = {kSetPathInformation},
      .parameters = join({le16(kEndOfFileLevel), le32(0), ucs2(u"grows"), Bytes(20000)}),
      .data = join({le32(12345), le32(0), Bytes(40000)}),
  });
  ASSERT_EQ(reply.error, Error::None);
  // The new size comes from the first eight bytes of data, so it is right just when the server has
  // put parameters and data together at their proper places.
  EXPECT_EQ(fileIn(samba, "grows").size(), 12345u);
  EXPECT_THAT(relay.takeCommands(), ElementsAre(kTransaction2, kTransaction2Secondary,
                                                kTransaction2Secondary, kTransaction2Secondary));
  EXPECT_EQ(queryDisk(client), Error::None);
}

TEST_P(SambaTest, ANamedTransactionGoesOutInSecondaries) {
  client.connect(relay.address(), "IPC$", smb::ShareType::Ipc);
  // NetShareEnum of the remote administration protocol, which ignores the data.
  const Bytes parameters =
      join({le16(0), bytesOf("WrLeh"), {0}, bytesOf("B13BWz"), {0}, le16(1), le16(4096)});
  const SmbTransactionReply reply =
      client.transact({.name = R"(\PIPE\LANMAN)", .parameters = parameters, .data = Bytes(40000)});
  ASSERT_EQ(reply.error, Error::None);
  EXPECT_THAT(std::string(reply.data.begin(), reply.data.end()),
              testing::HasSubstr("Scanned pages"));
  // The connect's commands are still in the list, which does no harm, as this counts secondaries
  // alone.
  EXPECT_THAT(relay.takeCommands(), Contains(kTransactionSecondary).Times(2));
}

TEST_P(SambaTest, MinorsShareACircuitAndTheLastOneLogsOff) {
  client.connect(relay.address());
  relay.takeCommands();
  {
    SmbClient second;
    second.connect(relay.address());
    EXPECT_TRUE(second.negotiation.options & smb::NegotiateRecord::kReused);
    EXPECT_STREQ(second.negotiation.userName, "alice");
    // The second minor still holds the session, so the close succeeds but sends nothing, as the
    // empty list below shows.
    EXPECT_EQ(client.control(Control::CloseSession), Error::None);
    EXPECT_THAT(relay.takeCommands(), ElementsAre());
    EXPECT_EQ(queryDisk(second), Error::None);
  }
  // The second client has gone at the end of the block. One tree disconnect is enough for both
  // minors, since they shared the tree as well as the session.
  EXPECT_THAT(relay.takeCommands(), ElementsAre(kQueryDisk, kTreeDisconnect, kLogoff));
}

TEST_P(SambaTest, ThreadsTransferSideBySideOnOneCircuit) {
  client.connect(samba.address());
  std::vector<std::future<bool>> workers;
  for (char16_t name = 'a'; name < 'e'; ++name) {
    // The name is copied because the loop goes on changing it while the worker runs. It also seeds
    // the noise, so data that strayed between threads would not match.
    workers.push_back(std::async(std::launch::async, [&, name] {
      const uint16_t file = client.open({&name, 1});
      Bytes written = noise(400'000, name);
      Bytes read(written.size());
      return !failed(client.write(file, 0, written)) && !failed(client.read(file, 0, read)) &&
             read == noise(400'000, name);
    }));
  }
  for (auto& worker : workers) EXPECT_TRUE(awaitResult(worker, "a worker to end"));
}

TEST_P(SambaTest, ACutConnectionIsRestoredAndTheRequestSentAgain) {
  client.negotiation.reconnectSeconds = 60;
  client.connect(relay.address());
  // Restoring depends on this mark: a circuit with no share in use stays dead after a cut, and the
  // idle client's share, which is not marked, does not come back.
  ASSERT_EQ(smb::markShareInUse(client.minor(), true), Error::None);
  SmbClient idle;
  idle.connect(relay.address(), "IPC$", smb::ShareType::Ipc);
  relay.takeCommands();

  // The second cut falls into the reconnect's own negotiate.
  relay.onRequest([cuts = 2](Bytes& packet, Connection& server) mutable {
    // Returning false cuts the connection instead of passing the packet on. The relay has noted
    // the command by then, so cut requests appear in the list below too.
    if (cuts-- > 0) return false;
    server.send(packet);
    return true;
  });
  EXPECT_EQ(queryDisk(client), Error::None);
  // The query is cut, then the first negotiate. The second negotiate passes, two session setups
  // and the tree connect follow, and the query goes out again.
  EXPECT_THAT(relay.takeCommands(), ElementsAre(kQueryDisk, kNegotiate, kNegotiate, kSessionSetup,
                                                kSessionSetup, kTreeConnect, kQueryDisk));
  EXPECT_TRUE(client.isConnected());

  // The share that was not in use has lost its tree.
  EXPECT_EQ(queryDisk(idle), Error::NetworkReset);
}

class RelayTest : public testing::Test {
 protected:
  // Runs after all members have been constructed, so every test here starts with a signed
  // connection through the relay.
  RelayTest() { client.connect(relay.address()); }

  DeadlineClock clock;
  Samba samba{Samba::Signing::Mandatory};
  // Whatever the test waits for once Samba has started, in the client's calls and farewells.
  const Watchdog watchdog{"the test with Samba and the relay to end", kLongestJob};
  SmbRunning running;
  Relay relay{samba.address()};
  SmbClient client;
};

TEST_F(RelayTest, RepliesThatAreSplitOrStallAreStillRead) {
  const Bytes page = noise(30000, 2);
  writeFile(samba.folder() / "page", std::string(page.begin(), page.end()));
  const uint16_t file = client.open(u"page");
  // Installed after the open and removed before the disk query, because it needs replies of at
  // least 9002 bytes: 2 and then 9000 are sent before the loop.
  relay.onReply([&](Bytes& packet, Connection& receiver) {
    const std::span<const uint8_t> all = packet;
    // An empty NetBIOS keep-alive, which the client has to skip before the reply.
    receiver.send(framed({}, 0x85));
    // Half of the four-byte NetBIOS header, so the client stalls before it knows the packet's
    // length.
    receiver.send(all.first(2));
    clock.expire(2s);
    receiver.send(all.subspan(2, 9000));
    clock.expire(5s);
    // Holds back the rest until the client is waiting anew, so that the timeout really falls in
    // the middle of the reply.
    clock.awaitWaitOf(5s);
    for (size_t at = 9002; at < all.size(); at += 7) {
      receiver.send(all.subspan(at, std::min<size_t>(7, all.size() - at)));
    }
    return true;
  });
  Bytes read(page.size());
  EXPECT_EQ(client.read(file, 0, read), Error::None);
  EXPECT_TRUE(read == page);
  relay.onReply({});
  EXPECT_EQ(queryDisk(client), Error::None);
}

TEST_F(RelayTest, AReplyThatStallsForGoodBreaksTheConnection) {
  relay.onReply([](Bytes& packet, Connection& receiver) {
    // The framing and 16 bytes of the header arrive, and then nothing more.
    receiver.send(std::span(packet).first(20));
    return true;
  });
  // On a thread of its own, because the call returns only after this thread has moved the clock.
  auto result = std::async(std::launch::async, [&] { return queryDisk(client); });
  // One timeout of five seconds is survived in the test above; four in a row without a byte end
  // the connection.
  for (int timeouts = 0; timeouts < 4; ++timeouts) clock.expire(5s);
  EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::NotConnected);
}

TEST_F(RelayTest, AFlippedBitFailsItsRequestAndNoOther) {
  // The first round changes the last of the signature's eight bytes, the second a byte near the
  // packet's end, which the signature covers. In both the client must refuse the reply and still
  // count it, or the following request would fail as well.
  for (const bool inSignature : {true, false}) {
    relay.onReply([=](Bytes& packet, Connection& receiver) {
      (inSignature ? packet[kSignatureOffset + 7] : packet[packet.size() - 3]) ^= 1;
      receiver.send(packet);
      return true;
    });
    EXPECT_EQ(queryDisk(client), Error::Authentication);
    relay.onReply({});
    EXPECT_EQ(queryDisk(client), Error::None);
  }
}

TEST_F(RelayTest, ACutConnectionWithNoShareInUseStaysDeadAndIsNotShared) {
  relay.onRequest([](Bytes&, Connection&) { return false; });
  EXPECT_EQ(queryDisk(client), Error::NotConnected);
  EXPECT_FALSE(client.isConnected());

  // The relay lets packets through again, so the next failure comes from the client's circuit,
  // which without a share in use makes no attempt to reconnect.
  relay.onRequest({});
  EXPECT_EQ(queryDisk(client), Error::NotConnected);
  SmbClient next;
  next.connect(relay.address());
  // The dead circuit leads to the same address, yet the new client must get one of its own.
  EXPECT_FALSE(next.negotiation.options & smb::NegotiateRecord::kReused);
}

}  // namespace
