/*
 * Sends single commands through the protocol object and checks which status comes of a reply
 * frame, a failing port, a sleeping device or a stop by the user. Three helpers offer the same
 * kind of short reply to the three ways of sending: repeated while the device is busy, sent once,
 * and sent over endpoint zero. As only pauses move the clock, the elapsed time shows whether and
 * how long the protocol waited.
 */
#include "scan/protocol_fixture.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using Port = ScriptedDevice::Status;

const QTRXRequest kRequest(Opcode::Reserve);
// A limit of 1 s with pauses of 100 ms: tries at 0, 100 and so on up to 900 ms make ten.
constexpr Patience kPatience = {1s, 100ms};

QTRXStatus execute(Bench& bench) {
  QTRXReply reply(QTRXReply::kShort);
  return bench.protocol.executeCommand(kRequest, reply, kPatience);
}

QTRXStatus executeOnce(Bench& bench) {
  QTRXReply reply(QTRXReply::kShort);
  return bench.protocol.executeCommandWithoutCycle(kRequest, reply);
}

QTRXStatus executeEP0(Bench& bench) {
  QTRXReply reply(QTRXReply::kShort);
  return bench.protocol.executeEP0Command({0xC1, 0xA8}, reply, kPatience);
}

// The checks run on after a finding, and a later one replaces it. In a7 00 1e the wrong start
// gives PROTOCOL_ERROR, then the length of 30 turns that into UNKNOWN_ERROR. The right length is
// 1d, 29 bytes after the three of the header in a frame of 32.
TEST(Transport, TheLastFindingInAFrameDecides) {
  const struct {
    const char* header;
    QTRXStatus repeated, once;
    const char* logged = nullptr;
  } cases[] = {
      {"a8 00 1d", SUCCESS, SUCCESS},
      {"a8 02 1d", SUCCESS, SUCCESS},
      {"a8 04 1d", CANCEL, CANCEL},
      {"a8 09 1d", BUSY, BUSY},
      {"a8 ff 1d", NOT_SUPPORTED_BY_DEVICE, NOT_SUPPORTED_BY_DEVICE},
      {"a8 01 1d", PROTOCOL_ERROR, PROTOCOL_ERROR, "ERROR: wrong Status Code ()!"},
      {"a8 05 1d", CANCEL, CANCEL, "ERROR: wrong Status Code ()!"},
      {"a7 00 1d", PROTOCOL_ERROR, PROTOCOL_ERROR, "ERROR: wrong Start of Packet Code (a7H)!"},
      {"a7 00 1e", UNKNOWN_ERROR, UNKNOWN_ERROR, "ERROR: wrong Packet Length (30)!"},
      {"a8 04 1e", UNKNOWN_ERROR, CANCEL},
      {"a7 09 1e", BUSY, BUSY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const Wire reply(32, c.header);
    // Two copies for the two helpers that read the stream; endpoint zero has a queue of its own.
    // Each helper logs the message once, hence the three.
    Bench bench{reply, reply};
    bench.device.controlAnswers = {{.data = reply}};
    EXPECT_EQ(execute(bench), c.repeated);
    EXPECT_EQ(executeEP0(bench), c.repeated);
    EXPECT_EQ(executeOnce(bench), c.once);
    EXPECT_EQ(bench.protocol.getLastStatus(), c.once);
    EXPECT_EQ(bench.clock.elapsed(), 0s);
    if (c.logged) {
      EXPECT_THAT(bench.log.messages(), Contains(c.logged).Times(3));
    }
  }
}

TEST(Transport, ALongReplyHasFourBytesOfLength) {
  // Byte 2 is the first of the four length bytes, so setting it to 1 makes the length far too
  // large.
  Bench bench{longReply(), longReply().put8(2, 1)};
  QTRXReply reply(QTRXReply::kLong);
  EXPECT_EQ(bench.protocol.executeCommandWithoutCycle(kRequest, reply), SUCCESS);
  EXPECT_EQ(bench.protocol.executeCommandWithoutCycle(kRequest, reply), UNKNOWN_ERROR);
}

TEST(Transport, BusyIsRepeatedUntilTheLimitExceptWithoutCycle) {
  Bench bench{shortReply(kBusy), shortReply()};
  bench.device.standingReply = shortReply(kBusy);
  EXPECT_EQ(execute(bench), SUCCESS);
  EXPECT_EQ(bench.clock.elapsed(), 100ms);
  // Ten tries fill the second from 100 to 1100 ms, and the last progress is reported before the
  // last pause, at 900 ms.
  EXPECT_EQ(execute(bench), BUSY);
  EXPECT_EQ(bench.clock.elapsed(), 1100ms);
  EXPECT_EQ(bench.user.lastProgress.elapsed, 900ms);
  EXPECT_EQ(bench.user.lastProgress.limit, 1s);
  // Sent once, a busy reply counts as SUCCESS and is left to the caller.
  EXPECT_EQ(executeOnce(bench), SUCCESS);
  EXPECT_EQ(bench.device.requests().size(), 2u + 10 + 1);

  // One answer more than the ten tries need, so that the time limit ends the loop and not an empty
  // queue.
  bench.device.controlAnswers.assign(11, {.data = shortReply(kBusy)});
  EXPECT_EQ(executeEP0(bench), BUSY);
  EXPECT_EQ(bench.device.controlRequests.size(), 10u);
}

TEST(Transport, AStopByTheUserSendsNothing) {
  Bench bench;
  bench.user.stops = [] { return true; };
  EXPECT_EQ(execute(bench), CANCEL);
  EXPECT_EQ(executeEP0(bench), CANCEL);
  EXPECT_EQ(bench.protocol.setTimeoutProtocol(), CANCEL);
  EXPECT_EQ(bench.protocol.callUserCallback(), CANCEL);
  EXPECT_THAT(bench.device.requests(), IsEmpty());
  EXPECT_THAT(bench.device.controlRequests, IsEmpty());
}

TEST(Transport, PortFailuresBecomeScanStatuses) {
  const std::pair<Port, QTRXStatus> cases[] = {
      {Port::SUCCESS, UNKNOWN_ERROR},
      {Port::UNKNOWN, UNKNOWN_ERROR},
      {Port::MISUSE, INVALID_PARAMETER},
      {Port::NOT_SUPPORTED, NOT_SUPPORTED},
      {Port::ACCESS_ERROR, DEVICE_ACCESS_ERROR},
      {Port::TIMEOUT, DEVICE_TIMEOUT},
      {Port::IO_ERROR, DEVICE_IO_ERROR},
      {Port::CORRUPTED, DEVICE_IO_ERROR},
  };
  for (const auto& [port, expected] : cases) {
    // Only the header arrives, so the next read brings no bytes and the port's status decides. A
    // single request shows that such a failure is not repeated, although the header says busy.
    Bench bench{fromHex("a8 08 1d")};
    bench.device.readStatus = port;
    EXPECT_EQ(execute(bench), expected);
    EXPECT_EQ(bench.device.requests().size(), 1u);
  }
}

// A sleeping device is woken with 99 and then gets the command a8 again. If it answers asleep a
// second time, it is woken once more, but the command is given up and the good answer stays
// unused.
TEST(Transport, ControlRequestsWakeASleepingDeviceOnce) {
  using Answer = ScriptedDevice::ControlAnswer;
  const Answer asleep = {.data = bytesOf("MPS-MODE")};
  const Answer awake = {.data = bytesOf("WAKE-UP!")};
  const Answer good = {.data = shortReply()};
  const struct {
    std::deque<Answer> answers;
    QTRXStatus expected;
    const char* requests;
  } cases[] = {
      {{}, NOT_SUPPORTED, "a8"},
      {{Answer{}}, NOT_SUPPORTED, "a8"},
      {{{.data = bytesOf("NOTSPPRT")}}, NOT_SUPPORTED, "a8"},
      {{{.data = Wire(31, "a8 00 1d")}}, UNKNOWN_ERROR, "a8"},
      {{asleep, awake, good}, SUCCESS, "a899a8"},
      {{asleep, awake, asleep, awake, good}, UNKNOWN_ERROR, "a899a899"},
      {{asleep, {Port::ACCESS_ERROR}}, DEVICE_ACCESS_ERROR, "a899"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Bench bench;
    bench.device.controlAnswers = c.answers;
    EXPECT_EQ(executeEP0(bench), c.expected);
    Bytes requests;
    for (const auto& request : bench.device.controlRequests) requests.push_back(request.request);
    EXPECT_EQ(toHex(requests), c.requests);
  }
}

TEST(Transport, AWakeUpEndsWithTheUserOrWithTheTimeLimit) {
  for (const bool userStops : {true, false}) {
    Bench bench;
    bench.device.setErrorRetryCount(userStops ? 0 : 1);  // a retry takes all of the time
    bench.device.controlAnswers = {{.data = bytesOf("MPS-MODE")}, {Port::TIMEOUT}, {Port::TIMEOUT}};
    // Holds off until the first request has gone out, so that the stop meets the wake-up and not
    // the command before it.
    bench.user.stops = [&] { return userStops && !bench.device.controlRequests.empty(); };
    EXPECT_EQ(executeEP0(bench), userStops ? CANCEL : UNKNOWN_ERROR);
    EXPECT_EQ(bench.log.messages().back(),
              userStops ? "WARNING: doExecuteEP0: wake-up is canseled by user"
                        : "ERROR: doExecuteEP0: device sleep and cannot be wake-up");
  }
}

TEST(TimeoutProtocol, IsSentAgainOnlyWhileNoByteHasGoneOut) {
  Bench bench;
  // Two failures without a byte sent cost two pauses of 100 ms; the third try finds the queue
  // empty and goes through.
  bench.device.writes = {{Port::IO_ERROR}, {Port::IO_ERROR}};
  EXPECT_EQ(bench.protocol.setTimeoutProtocol(), SUCCESS);
  EXPECT_THAT(bench.device.requests(), ElementsAre(Wire(255, "1b a8 22 fb")));
  EXPECT_EQ(bench.clock.elapsed(), 200ms);

  // Here 100 of the 255 bytes have gone out. A new attempt would put a second frame into the
  // middle of the first, so the command fails instead.
  bench.device.writes = {{Port::SUCCESS, 100}, {Port::IO_ERROR}};
  EXPECT_EQ(bench.protocol.setTimeoutProtocol(), UNKNOWN_ERROR);
  EXPECT_EQ(bench.device.requests().size(), 2u);
}

TEST(TimeoutProtocol, GivesUpOnADeadPortAtTheLimitOrWhenItIsAbandoned) {
  Bench bench;
  // Only one write is scripted to fail, and a further one would succeed; the error after 30 s
  // shows that the port is not written to again.
  bench.device.writes = {{Port::CORRUPTED}};
  EXPECT_EQ(bench.protocol.setTimeoutProtocol(), UNKNOWN_ERROR);
  EXPECT_EQ(bench.clock.elapsed(), 30s);

  std::atomic<bool> abandoned = false;
  // The first call returns false but sets the flag, so one pause passes before the abandoning is
  // noticed. The result is UNKNOWN_ERROR, not the CANCEL of a user's stop.
  bench.user.stops = [&] { return abandoned.exchange(true); };
  EXPECT_EQ(bench.protocol.setTimeoutProtocol(abandoned), UNKNOWN_ERROR);
  EXPECT_EQ(bench.clock.elapsed(), 30s + 100ms);
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK::Inner
