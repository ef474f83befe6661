// Matching replies, time-outs, cancelling, and connections that break.
#include "smb/client/request_queue.h"
#include "smb/client/share_commands.h"
#include "smb/scripted_server.h"
#include "smb/smbport.h"

namespace {

using namespace std::chrono_literals;
using namespace test;
using namespace test::command;
using smb::Control;
using smb::Error;

// A scripted server with control over the clock and with helpers that break the connection and
// play the server's part in bringing it back. Tests that expect a reconnect start with
// connectInUse(), the others with connect().
class IoThreadTest : public ScriptedServer {
 protected:
  // Moves the time on while the I/O thread sleeps, and returns when it sleeps again.
  void pass(platform::Duration time) {
    // Time moved before the thread sleeps might be taken into its next wait and wake nobody.
    // Waiting again afterwards means that all work due at the new time is done when this returns.
    clock.awaitWaitOf(kIdleSleep);
    clock.advance(time);
    clock.awaitWaitOf(kIdleSleep);
  }

  bool clientHasSent() {
    platform::SocketWatch watch{&server.socket(), true};
    // With no time to wait this is a mere poll, and it leaves the data to be read by a later
    // expect().
    return platform::Socket::wait({&watch, 1}, 0s).ok();
  }

  void connectInUse(uint32_t reconnectSeconds) {
    // The reconnect time is part of the negotiate record, so it has to be set before negotiate().
    client->negotiation.reconnectSeconds = reconnectSeconds;
    EXPECT_EQ(negotiate(Profile().reply()), smb::Error::None);
    logOn();
    connectTree();
    // Without this mark a broken connection is not restored and its requests fail.
    EXPECT_EQ(smb::markShareInUse(client->minor(), true), smb::Error::None);
  }

  // Cuts the connection, and takes the client's next one up to its negotiate.
  Message reconnect(const Profile& profile = {}) {
    server.close();
    // Closing the old socket is what makes the client connect again, so the accept has to come
    // second.
    server = listener.accept();
    return serve(kNegotiate, profile.reply());
  }

  // Restores all layers in the client's order: negotiate, session, tree. The default tree id lets
  // a test tell the new tree from the old one.
  void restore(uint16_t treeId = 8) {
    reconnect();
    serve(kSessionSetup, setupReply());
    serve(kTreeConnect, {.treeId = treeId});
  }
};

TEST_F(IoThreadTest, OnlyTheMatchingReplyCompletesARequest) {
  connect();
  auto result = startRequest();
  const Message request = expect(kQueryDisk);
  const Bytes wrong = Reply{.bytes = {0}}.to(request);
  // These offsets hit the protocol mark, the command and the low byte of the mid in the SMB
  // header, so each message fails another comparison.
  for (const size_t spoilt : {0, 4, 30}) {
    Bytes message = wrong;
    ++message[spoilt];
    server.send(framed(message));
  }
  // A message one byte short of the 32-byte header, an empty one, and two session packets that are
  // not messages. All are skipped without harm to the connection.
  server.send(
      join({framed(slice(wrong, 0, 31)), framed({}), framed(wrong, 0x82), framed(wrong, 0x85)}));
  // The true reply and a stray one go out together, and the later one must not replace the result.
  server.send(join({framed(Reply{.bytes = {1}}.to(request)), framed(wrong)}));
  server.close();
  EXPECT_EQ(awaitResult(result, "the request to end").bytes, Bytes{1});
}

TEST_F(IoThreadTest, ABadSessionHeaderBreaksTheConnection) {
  // The first header announces 0x20000 bytes, the other two carry session types that have no place
  // here. After any of them the stream cannot be followed further.
  for (const char* header : {"00020000", "80000000", "86000000"}) {
    connect();
    auto result = startRequest();
    expect(kQueryDisk);
    server.send(fromHex(header));
    EXPECT_EQ(awaitResult(result, "the request to end").error, Error::NotConnected) << header;
  }
}

TEST_F(IoThreadTest, ARequestWaitsForAFreeSlot) {
  connect({.slots = 2});
  std::future<SmbReply> results[] = {startRequest(), startRequest(), startRequest()};
  const Message first = expect(kQueryDisk);
  const Message second = expect(kQueryDisk);
  // Without this wait the missing third request could just mean that the I/O thread had not run
  // yet.
  pass(2s);
  EXPECT_FALSE(clientHasSent());
  // Answering the later request first shows that any free slot will do, not just the oldest.
  answer(second, {});
  serve(kQueryDisk);
  answer(first, {});
  for (auto& result : results)
    EXPECT_EQ(awaitResult(result, "the request to end").error, Error::None);
}

// No device command makes such a request.
TEST_F(IoThreadTest, AsynchronousRequestsCallBackAndLeaveSlotsToTheOthers) {
  connect({.slots = 4});
  // The queue calls and the callback need the global lock. sleepOn() gives it up while waiting,
  // which lets the I/O thread deliver the reply.
  const smb::Locked lock(smb::globalLock());
  int calls = 0;
  smb::smb_rq requests[3];
  for (smb::smb_rq& rq : requests) {
    EXPECT_EQ(smb_rq_setup(rq, circuit(), smb::Command(kQueryDisk), context), smb::Error::None);
    rq.callback = [&]() KF_REQUIRES(smb::globalLock()) { ++calls, smb::smbp_wakeup(&calls); };
    // Of four slots asynchronous requests may fill two. The third is refused at once instead of
    // waiting.
    EXPECT_EQ(smb_iod_rq_enqueue(rq), &rq == &requests[2] ? Error::WouldBlock : Error::None);
  }
  auto served = start([&] { serve(kQueryDisk, {.status = 0xC0000022}); });
  while (calls == 0) smb::sleepOn(&calls);
  EXPECT_EQ(smb_rq_readreply(requests[0]), Error::AccessDenied);
  smb_iod_cancel_all(circuit().io);
  // One call came from the reply and one from the cancel. The refused request was never queued and
  // gets none.
  EXPECT_EQ(calls, 2);
}

TEST_F(IoThreadTest, AServerWithoutSlotsKillsTheCircuit) {
  // Negotiate and logon still succeed; the first request after them finds that no slot can ever
  // come free.
  EXPECT_EQ(negotiate(Profile{.slots = 0}.reply()), smb::Error::None);
  logOn();
  EXPECT_EQ(client->connectTree("scans"), Error::BrokenPipe);
  EXPECT_FALSE(client->isConnected());
}

TEST_F(IoThreadTest, EchoesKeepASlowRequestAliveForTwoMinutes) {
  connect();
  auto result = startRequest();
  expect(kQueryDisk);
  // After 12 seconds no echo is due. The 48 that follow complete the first minute, and the next 60
  // the second.
  pass(12s);
  EXPECT_FALSE(clientHasSent());

  uint32_t counter = 0;
  for (int i = 0; i < 2; ++i) {
    pass(i == 0 ? 48s : 60s);
    const Message echo = expect(kEcho);
    // Each echo carries a higher number than the last, so a late answer cannot pass for a new one.
    EXPECT_GT(le32At(echo.bytes(), 0), counter);
    counter = le32At(echo.bytes(), 0);
    answer(echo, {le16(1), echo.bytes()});
    // The reply to this one shows that the echo's has been read.
    auto other = startRequest();
    serve(kQueryDisk);
  }
  EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
  // At 122 seconds the request has had its two minutes. It alone fails, since the echoes have
  // proved the connection alive.
  pass(2s);
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::TimedOut);
  EXPECT_TRUE(client->isConnected());
}

TEST_F(IoThreadTest, AMinuteOfSilenceIsABrokenConnection) {
  connect();
  auto result = startRequest();
  expect(kQueryDisk);
  // After 60 seconds without a byte the connection is kept; two more are past the limit.
  pass(60s);
  EXPECT_TRUE(client->isConnected());
  pass(2s);
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::NotConnected);
}

TEST_F(IoThreadTest, ACancelEndsAllRequestsForGood) {
  // With one slot the first request is on the wire and the second still queued, so the cancel is
  // tried on both.
  connect({.slots = 1});
  std::future<SmbReply> results[] = {startRequest(), startRequest()};
  expect(kQueryDisk);
  EXPECT_EQ(client->control(Control::Cancel), Error::None);
  for (auto& result : results)
    EXPECT_EQ(awaitResult(result, "the request to end").error, Error::Cancelled);
  // The cancel also holds for later commands on this minor, though the circuit itself stays
  // connected.
  EXPECT_EQ(client->control(Control::CloseSession), Error::Cancelled);
  EXPECT_TRUE(client->isConnected());
  client.reset();
  // After a cancel the close sends no tree disconnect or logoff; the server sees the stream end.
  EXPECT_EQ(server.receivePacket(), std::nullopt);
}

TEST_F(IoThreadTest, ACommandSurvivesTheCloseOfItsMinor) {
  connect();
  auto result = startRequest();
  const Message request = expect(kQueryDisk);
  EXPECT_EQ(smb::smb_device_close(client->minor()), Error::None);
  answer(request, {});
  // The running command keeps the circuit in use. The farewells follow after its reply, the tree
  // before the session.
  serve(kTreeDisconnect);
  serve(kLogoff);
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::None);
}

TEST_F(IoThreadTest, ACircuitForAClosedMinorIsLetGo) {
  auto result = start([&] { return client->negotiate(listener.address()); });
  server = listener.accept();
  const Message request = expect(kNegotiate);
  EXPECT_EQ(smb::smb_device_close(client->minor()), Error::None);
  answer(request, Profile().reply());
  // The negotiate succeeds on the wire, but its minor has gone. Nobody could ever use the circuit,
  // so it is dropped.
  EXPECT_EQ(awaitResult(result, "the request to end"), Error::BadDescriptor);
  EXPECT_EQ(server.receivePacket(), std::nullopt);
}

TEST_F(IoThreadTest, AShareThatIsDisconnectingIsNotFoundAgain) {
  connect();
  SmbClient second;
  // No reply is served for this negotiate: the second client joins the circuit of the first.
  EXPECT_EQ(second.negotiate(listener.address()), smb::Error::None);
  smb::TreeRecord record;
  auto leaving = start([&] { return client->control(Control::TreeDisconnect, &record); });
  const Message disconnect = expect(kTreeDisconnect);
  auto coming = start([&] { return second.connectTree("scans"); });
  // A tree connect on the wire proves that the share being left is not reused. Were it reused, the
  // answer to the disconnect would take the tree from under the second client.
  serve(kTreeConnect);
  answer(disconnect, {});
  EXPECT_EQ(awaitResult(coming, "the tree connect to end"), Error::None);
  EXPECT_EQ(awaitResult(leaving, "the tree disconnect to end"), Error::None);
  server.close();
}

TEST_F(IoThreadTest, AHeldRequestKeepsItsMidAndGetsTheNewTreeId) {
  connectInUse(60);
  auto held = startRequest();
  const Message before = expect(kQueryDisk);
  restore();
  const Message again = expect(kQueryDisk);
  EXPECT_EQ(again.mid(), before.mid());
  EXPECT_EQ(again.treeId(), 8);

  // The new connection's ids have come as far as the held one.
  auto fresh = startRequest();
  // The held request kept its old mid on the new connection, so counting has to go on behind it,
  // or two requests would share a number.
  EXPECT_EQ(serve(kQueryDisk, {.bytes = {2}}).mid(), before.mid() + 1);
  // The replies come in reverse order, so a mix-up of the two mids would swap the results.
  answer(again, {.bytes = {1}});
  EXPECT_EQ(awaitResult(held, "the held request to end").bytes, Bytes{1});
  EXPECT_EQ(awaitResult(fresh, "the fresh request to end").bytes, Bytes{2});
}

// Until its session is set up, anybody may be at the other end of the new connection.
TEST_F(IoThreadTest, AHeldRequestTakesNoReplyUntilItIsSentAgain) {
  connectInUse(60);
  auto held = startRequest();
  const Message before = expect(kQueryDisk);
  reconnect();
  // This reply has the right mid but comes before the session is set up, so it must be dropped.
  // The byte 0 would show if it were taken.
  answer(before, {.bytes = {0}});
  serve(kSessionSetup, setupReply());
  serve(kTreeConnect);
  serve(kQueryDisk, {.bytes = {1}});
  EXPECT_EQ(awaitResult(held, "the held request to end").bytes, Bytes{1});
}

TEST_F(IoThreadTest, AReplyReadAfterABreakIsCheckedWithTheKeyOfItsOwnSession) {
  EXPECT_EQ(negotiate(Profile{.mode = kUserLevel | kEncrypted | kMustSign}.reply()),
            smb::Error::None);
  logOn();
  auto tree = start([&] { return client->connectTree("scans"); });
  // Signing numbers run in pairs, request then reply: the tree connect uses 2 and 3, the first
  // query 4 and 5.
  server.send(framed(sign(Reply().to(expect(kTreeConnect)), 3)));
  ASSERT_EQ(awaitResult(tree, "the tree connect to end"), Error::None);
  EXPECT_EQ(smb::markShareInUse(client->minor(), true), smb::Error::None);

  // Held so that this thread alone decides when the replies are checked. It is given up in the
  // inner block, where both replies arrive and the connection is replaced.
  const smb::Locked lock(smb::globalLock());
  smb::smb_rq genuine;
  smb::smb_rq forged;
  for (smb::smb_rq* rq : {&genuine, &forged}) {
    EXPECT_EQ(smb_rq_setup(*rq, share(), smb::Command(kQueryDisk), context), smb::Error::None);
    ASSERT_EQ(smb_iod_rq_enqueue(*rq), Error::None);
  }
  {
    const smb::Unlocked others(smb::globalLock());
    server.send(framed(sign(Reply().to(expect(kQueryDisk)), 5)));
    // This reply carries no valid signature. It has to be refused even though its session is gone
    // by then.
    serve(kQueryDisk);
    server.close();
    server = listener.accept();
    // The new negotiate proves that the client has left the old connection before the replies are
    // read.
    expect(kNegotiate);
  }
  EXPECT_EQ(smb_rq_readreply(genuine), Error::None);
  EXPECT_EQ(smb_rq_readreply(forged), Error::Authentication);
}

TEST_F(IoThreadTest, ATreeConnectHeldAcrossAReconnectTakesTheNewTreeId) {
  connectInUse(60);
  SmbClient second;
  EXPECT_EQ(second.negotiate(listener.address()), smb::Error::None);
  auto other = start([&] { return second.connectTree("other"); });
  expect(kTreeConnect);
  // Brings back the mounted share with tree id 8; the unanswered connect to "other" is then sent
  // again.
  restore();
  serve(kTreeConnect, {.treeId = 9});
  ASSERT_EQ(awaitResult(other, "the other client's tree connect to end"), Error::None);
  // The share that takes 9 is the one of "other", as the mounted one got 8.
  EXPECT_EQ(locked([&]() KF_REQUIRES(smb::globalLock()) { return share().treeId; }), 9);
  EXPECT_EQ(smb::markShareInUse(client->minor(), false), smb::Error::None);
  server.close();
}

// Its caller has not run between the reply and the new connection's tree connects.
TEST_F(IoThreadTest, ATreeIdThatCameOnAReplacedConnectionIsNotTaken) {
  connectInUse(60);
  SmbClient second;
  EXPECT_EQ(second.negotiate(listener.address()), smb::Error::None);
  auto other = start([&] { return second.connectTree("other"); });
  serve(kTreeConnect, {.treeId = 8});
  ASSERT_EQ(awaitResult(other, "the other client's tree connect to end"), Error::None);

  const smb::Locked lock(smb::globalLock());
  smb::Share& late = share();
  // The request is built by hand, so that the test can let a reconnect happen between its reply
  // and the use of that reply.
  smb::smb_rq rq;
  EXPECT_EQ(smb_rq_setup(rq, late, smb::Command::TreeConnectAndX, context), smb::Error::None);
  ASSERT_EQ(smb_iod_rq_enqueue(rq), Error::None);
  {
    const smb::Unlocked others(smb::globalLock());
    serve(kTreeConnect, {.treeId = 9});
    restore(9);  // which gives the mounted share the tree id that that reply had
  }
  ASSERT_EQ(smb_rq_readreply(rq), Error::None);
  // The 9 in this reply belongs to the old connection. On the new one it names the mounted share's
  // tree, so taking it would send this share's requests there.
  EXPECT_EQ(smb_share_take_tree_id(late, rq), Error::NotConnected);
  EXPECT_EQ(late.treeId, smb::kNoId);

  // So that no farewell waits for a reconnect.
  EXPECT_EQ(smb::markShareInUse(client->minor(), false), smb::Error::None);
  const smb::Unlocked others(smb::globalLock());
  server.close();
}

TEST_F(IoThreadTest, ARequestThatKeepsBreakingTheConnectionIsGivenUp) {
  connectInUse(60);
  auto result = startRequest();
  // The request goes out six times, and each time the connection breaks before a reply.
  for (int sends = 0; sends < 6; ++sends) {
    expect(kQueryDisk);
    restore();
  }
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::TimedOut);
  // The circuit is dead from here on, so new requests fail at once and start no further reconnect.
  EXPECT_EQ(awaitResult(startRequest(), "the request to end").error, Error::NotConnected);
  EXPECT_EQ(server.receivePacket(), std::nullopt);
  EXPECT_FALSE(client->isConnected());
}

TEST_F(IoThreadTest, ATransactionDoesNotGoOnAcrossAReconnect) {
  connectInUse(60);
  // 1500 bytes do not fit into the first message, so a secondary one follows once the server has
  // answered.
  auto result = start([&] { return client->transact({.data = Bytes(1500)}); });
  serve(kTransaction2);
  expect(kTransaction2Secondary);
  restore();
  // The server behind the new connection knows nothing of the first part, so the request ends
  // instead of being sent again.
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::TimedOut);
  EXPECT_FALSE(clientHasSent());
}

TEST_F(IoThreadTest, AReconnectBacksOffUntilItsDeadline) {
  connectInUse(4);
  auto result = startRequest();
  expect(kQueryDisk);
  listener.close();
  server.close();
  // The pauses grow by a second each time and are slept in steps of one second. After 1 + 2 = 3
  // seconds the limit of 4 is not reached, so the pause of 3 still runs and ends at 6, past it.
  for (int pauses = 0; pauses < 1 + 2 + 3; ++pauses) clock.expire(1s);
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::NotConnected);
}

TEST_F(IoThreadTest, AShareMayAskThatItsRequestsExpireInALongReconnect) {
  connectInUse(60);
  locked([&]() KF_REQUIRES(smb::globalLock()) { share().expiresRequests = true; });
  auto result = startRequest();
  expect(kQueryDisk);
  listener.close();
  server.close();
  for (int pauses = 0; pauses < 10; ++pauses) clock.expire(1s);
  // Waits until the thread sleeps again, so that the check below sees the state after ten full
  // seconds. The eleventh ends the request.
  clock.awaitWaitOf(1s);
  EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
  clock.advance(1s);
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::TimedOut);
  clock.awaitWaitOf(1s);
  // While the reconnect goes on, new requests on this share fail too instead of being held.
  EXPECT_EQ(awaitResult(startRequest(), "the request to end").error, Error::TimedOut);
  EXPECT_TRUE(locked([&]() KF_REQUIRES(smb::globalLock()) { return share().reconnecting; }));
  locked([&]() KF_REQUIRES(smb::globalLock()) { share().expiresRequests = false; });
}

TEST_F(IoThreadTest, AShareThatIsInUseButNotMountedIsNotConnectedAgain) {
  connect();
  const smb::Locked lock(smb::globalLock());
  smb::Share& used = share();
  EXPECT_TRUE(used.connected);
  // Set directly and not through markShareInUse(), so the share is in use without being mounted.
  used.inUse = true;
  smb::smb_rq rq;
  EXPECT_EQ(smb_rq_setup(rq, used, smb::Command(kQueryDisk), context), smb::Error::None);
  const auto served = start([&] {
    expect(kQueryDisk);
    reconnect();
    serve(kSessionSetup, setupReply());
    // No tree connect follows the session setup; with no mounted share to restore, the client
    // closes the new connection.
    EXPECT_EQ(server.receivePacket(), std::nullopt);
  });
  EXPECT_EQ(smb_rq_run(rq), Error::NotConnected);
  // The request itself is marked as fit to be run again by its caller.
  EXPECT_TRUE(rq.restart);
}

TEST_F(IoThreadTest, AfterFiveBusyLogonsTheReconnectStartsOverAndAfterARefusalItEnds) {
  connectInUse(60);
  auto result = startRequest();
  expect(kQueryDisk);
  reconnect();
  // The first logon comes by itself. Each later one follows a pause, so the clock is moved until
  // the client has sent.
  for (int tries = 0; tries < 5; ++tries) {
    while (tries > 0 && !clientHasSent()) clock.expire(1s);
    serve(kSessionSetup, {.status = 0xC000022D});
  }
  // After the fifth busy answer the client gives up this connection, but not the reconnect, and
  // connects anew.
  EXPECT_EQ(server.receivePacket(), std::nullopt);
  reconnect();
  // A refused logon, unlike a busy one, would not get better with time, so the held request fails
  // now.
  serve(kSessionSetup, {.status = 0xC000006D});
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::NotConnected);
}

TEST_F(IoThreadTest, AClosingMinorEndsTheReconnectAtOnce) {
  connectInUse(60);
  listener.close();
  server.close();
  clock.awaitWaitOf(1s);
  EXPECT_EQ(smb::smb_device_close(client->minor()), Error::None);
  // The cleanup returns when the last circuit has gone. As nobody moves the clock, a reconnect
  // that slept out its pause would hang here.
  smb::smbport_cleanup();
  EXPECT_EQ(clock.elapsed(), 0s);
}

TEST_F(IoThreadTest, AReconnectRetriesABusyLogonButNotAChangedServer) {
  connectInUse(60);
  auto result = startRequest();
  expect(kQueryDisk);
  reconnect();
  serve(kSessionSetup, {.status = 0xC000022D});
  while (!clientHasSent()) clock.expire(1s);
  // The second logon must not come before a pause of at least a second.
  EXPECT_GE(clock.elapsed(), 1s);
  serve(kSessionSetup, setupReply());
  serve(kTreeConnect);
  expect(kQueryDisk);

  // The server now offers other capabilities than those the session was negotiated with, so the
  // reconnect ends and the held request fails.
  reconnect({.capabilities = kUnicode});
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::NotConnected);
}

}  // namespace
