/*
 * Checks the bytes the protocol layer sends for its commands, the status it makes of the scanner's
 * replies, and what it logs. The kCommands table holds the expectations, and three parameterised
 * tests run its rows through success, the state bits and the pairs of status and message code. The
 * later tests cover rules of particular commands, such as warm-up times and page sizes. Each test
 * or case builds its own Bench of protocol, device, clock, user and log, so no state carries over.
 */
#include "scan/protocol_fixture.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

// At 300 dots per inch this makes 8.50 x 300 = 2550 by 11 x 300 = 3300 pixels, which the window
// replies below are measured against.
const QTRXSetWindowRequest kLetterAt300({}, {.area = {.width = {8, 50}, .length = {11}},
                                             .resolution = {300, 300}});

QTRXStatus setWindow(QTRXProtocol& protocol) {
  QTRXSetWindowReply reply;
  return protocol.setParameters(kLetterAt300, reply);
}

QTRXStatus read(QTRXProtocol& protocol) {
  QTRXReadReply reply;
  return protocol.read(reply);
}

// What the kit itself has logged about how a command went.
std::vector<std::string> outcomes(const LogCapture& log) {
  std::vector<std::string> found;
  for (const LogLine& line : log.lines()) {
    // A dump, such as the one request.log() writes, runs over several lines, while an outcome is a
    // single line.
    const bool isDump = line.message.find('\n') != std::string::npos;
    if (line.category == "KF_QTRX_SDK" && !isDump) found.push_back(line.message);
  }
  return found;
}

// One state bit and the status it leads to when no earlier bit in the list is set. With `repeated`
// the command is tried again until its time limit is used up; otherwise it returns without any
// time passing.
struct StateCase {
  uint16_t bit;
  QTRXStatus status;
  bool repeated = false;
};

struct CommandCase {
  std::string name;
  std::function<QTRXStatus(QTRXProtocol&)> send;
  // A function pointer drops default arguments, so callers pass all three values. The builder must
  // suit the command: shortReply puts the state at byte 4, longReply at byte 7 and readReply at
  // byte 12.
  Wire (*reply)(uint8_t status, uint8_t code, uint16_t state);
  Bytes request;
  std::vector<StateCase> states;  // the one that decides first; the last stands for all others

  // The answers to GOOD and to CHECK_CONDITION, with NO_CODE, with INFO and with a jam.
  std::array<QTRXStatus, 6> codes;
  std::chrono::seconds limit = 30s;
};

constexpr StateCase kEmpty = {0x10, NO_DOCUMENT}, kJam = {0x20, DOCUMENT_JAM},
                    kCover = {0x40, COVER_OPEN}, kLock = {0x100, LOCKED},
                    kArea = {0x200, INVALID_AREA}, kSecurity = {0x800, SECURITY_ERROR},
                    kNote = {0x1000, BANKNOTE}, kQuota = {0x2000, EXCEEDED_ACCOUNT_QUOTA},
                    kWarm = {0x80, BUSY, true}, kWait = {0x400, BUSY, true},
                    kOther = {0x2, PROTOCOL_ERROR, true};
constexpr QTRXStatus kOk = SUCCESS, kBad = PROTOCOL_ERROR;

// Rows differ in order as well as content: EXCHANGE PUBLIC KEY weighs 0x200 before 0x100, USER
// AUTHENTICATION the other way round. A bit that a row leaves out, such as 0x1000 for RESERVE,
// stays set to the last case and must not change any result.
const CommandCase kCommands[] = {
    {"RESERVE",
     &QTRXProtocol::reserve,
     shortReply,
     fromHex("1b a8 16 00"),
     {{0x80, UNKNOWN_ERROR, true},
      kEmpty,
      kJam,
      kCover,
      kLock,
      kArea,
      kQuota,
      kWait,
      {0x2, UNKNOWN_ERROR, true}},
     {kOk, kOk, kOk, kOk, kOk, DOCUMENT_JAM}},
    {"OBJECT POSITION",
     &QTRXProtocol::objectPos,
     shortReply,
     fromHex("1b a8 31 00"),
     {kEmpty, kJam, kCover, kLock, kArea, kWarm, kWait, kNote, kQuota, kOther},
     {kBad, kBad, kOk, kBad, kBad, DOCUMENT_JAM}},
    {"READ",
     read,
     readReply,
     fromHex("1b a8 28 00"),
     {kEmpty, kJam, kCover, kLock, kArea, kWarm, kWait, kNote, kQuota, {0x2, UNKNOWN_ERROR, true}},
     {kOk, kBad, DOCUMENT_JAM, kBad, kBad, DOCUMENT_JAM},
     60s},
    {"SET WINDOW PARAMETERS",
     setWindow,
     shortReply,
     fromHex("1b a8 24 13 30 000027d8 00003390 05 05 0000 0000 05 00 01 02 40 00"),
     {kEmpty, kJam, kCover, kLock, kArea, kQuota, kWarm, kWait, kOther},
     {kOk, kBad, kOk, kOk, kBad, DOCUMENT_JAM}},
    {"SET EXTENDED WINDOW PARAMETERS",
     [](QTRXProtocol& protocol) {
       return protocol.extendedSetParameters(
           {true, QTRXOrientation::SIDEWAYS, QTRXRawMode::RAW_DATA, true});
     },
     longReply,
     Wire(255, "1b a8 25 fb 01 00 00 01 0000 01"),
     {kEmpty, kJam, kCover, kLock, kArea, kQuota, kWarm, kWait, kOther},
     {kOk, kBad, kOk, kOk, kBad, DOCUMENT_JAM}},
    {"EXCHANGE PUBLIC KEY",
     [](QTRXProtocol& protocol) {
       // The key has 300 bytes, but the frame carries just the first 240 (f0), from byte 5 on.
       QTRXExchangeKeyReply reply;
       return protocol.exchangePublicKey(QTRXExchangeKeyRequest(Bytes(300, 7)), reply);
     },
     longReply,
     Wire(255, "1b a8 64 fb f0").put(5, Bytes(240, 7)),
     {kEmpty, kJam, kCover, kArea, kLock, kSecurity, kQuota, kWait, kOther},
     {kOk, kBad, kOk, kOk, kOk, DOCUMENT_JAM}},
    {"USER AUTHENTICATION",
     [](QTRXProtocol& protocol) {
       QTRXAuthResult result{};
       return protocol.userAuthentication(
           {QTRXAccountingMode::UP_TOKEN, QTRXPermissionType::Group, Bytes{1, 2}, Bytes{3}},
           result);
     },
     longReply,
     Wire(255, "1b a8 66 fb 02 01 00000002 0102").put(154, "00000001 03"),
     {kEmpty, kJam, kCover, kLock, kArea, kSecurity, kQuota, kWait, kOther},
     {kOk, kBad, kOk, kOk, kOk, DOCUMENT_JAM}},
    {"CHECK START EVENT",
     [](QTRXProtocol& protocol) {
       // Busy is an answer here, not a reason to try again, so this row has its own entries for
       // 0x400 and 0x2 in place of kWait and kOther.
       uint16_t value = 0;
       return protocol.checkStartEvent({300, true}, value);
     },
     longReply,
     Wire(255, "1b a8 20 fb 012c 01 00"),
     {kEmpty, kJam, kCover, kLock, kArea, kQuota, {0x400, BUSY}, {0x2, PROTOCOL_ERROR}},
     {kOk, kBad, kOk, kOk, kOk, DOCUMENT_JAM}},
};

class EveryCommand : public TestWithParam<const CommandCase*> {
 protected:
  const CommandCase& command = *GetParam();
};

// 0xFFFF sets bit 0x1 along with every error bit, and the command still succeeds. The next test
// starts from 0xFFFE, which differs in that bit alone.
TEST_P(EveryCommand, SendsItsBytesAndTakesDoneAboveAllOtherStates) {
  Bench bench{command.reply(kCheckCondition, kState, 0xFFFF)};
  EXPECT_EQ(command.send(bench.protocol), SUCCESS);
  EXPECT_THAT(bench.device.requests(), ElementsAre(command.request));
  EXPECT_EQ(bench.device.unread(), 0u);
  EXPECT_THAT(outcomes(bench.log), Contains("SUCCESS: " + command.name));
}

// Clears each bit once it has been checked, so that the next one in the list decides. For OBJECT
// POSITION, 0xFFFE gives NO_DOCUMENT because of 0x10, then 0xFFEE gives DOCUMENT_JAM because of
// 0x20, then 0xFFCE gives COVER_OPEN. A row in the wrong order fails, as the bit that really comes
// first would still be set.
TEST_P(EveryCommand, WeighsTheStateBitsInItsOwnOrder) {
  uint16_t state = 0xFFFE;
  for (const StateCase& c : command.states) {
    SCOPED_TRACE(c.bit);
    Bench bench;
    // A repeated command asks many times within its limit, so one queued reply would not be
    // enough.
    bench.device.standingReply = command.reply(kCheckCondition, kState, state);
    EXPECT_EQ(command.send(bench.protocol), c.status);
    EXPECT_EQ(bench.protocol.getLastStatus(), c.status);
    EXPECT_EQ(bench.clock.elapsed(), c.repeated ? command.limit : 0s);
    state &= ~c.bit;
  }
}

TEST_P(EveryCommand, JudgesStatusAndMessageCode) {
  // Moves through the codes in step with both loops: index 0 to 2 belong to GOOD, 3 to 5 to
  // CHECK_CONDITION. A jam under GOOD (index 2) is an error for READ alone; the other rows expect
  // SUCCESS.
  auto expected = command.codes.begin();
  for (const uint8_t status : {kGood, kCheckCondition}) {
    for (const uint8_t code : {kNoCode, kInfo, kState}) {
      Bench bench{command.reply(status, code, code == kState ? 0x20 : 0)};
      EXPECT_EQ(command.send(bench.protocol), *expected++) << +status << ", " << +code;
    }
  }
  // 0xC000 holds two bits that no row names, and it must end the command at once. If the command
  // were repeated, the first send would already use up the cancel reply queued for the second.
  Bench bench{command.reply(kCheckCondition, kState, 0xC000), command.reply(kCancel, kNoCode, 0)};
  EXPECT_EQ(command.send(bench.protocol), PROTOCOL_ERROR);
  EXPECT_EQ(outcomes(bench.log).front(),
            "ERROR: " + command.name + " wrong Scanner State Code (0xC000) [PROTOCOL_ERROR]");
  EXPECT_EQ(command.send(bench.protocol), CANCEL);
}

std::vector<const CommandCase*> allCommands() {
  std::vector<const CommandCase*> all;
  // The loop variable has to be a reference, or the pointers would lead to a copy that is gone
  // after each round.
  for (const CommandCase& command : kCommands) all.push_back(&command);
  return all;
}

// GoogleTest accepts no spaces in these names and needs them to differ, so OBJECT POSITION becomes
// OBJECTPOSITION.
INSTANTIATE_TEST_SUITE_P(, EveryCommand, ValuesIn(allCommands()), [](const auto& tested) {
  std::string name = tested.param->name;
  std::erase(name, ' ');
  return name;
});

TEST(Commands, SayOnceWhyTheyFailed) {
  const auto logOf = [](const auto& send, const Bytes& reply, bool userStops = false) {
    Bench bench{reply};
    bench.user.stops = [=] { return userStops; };
    // `send` may be a function, a std::function or a pointer to a member, and std::invoke can call
    // each of them on the protocol.
    static_cast<void>(std::invoke(send, bench.protocol));  // the log tells
    return outcomes(bench.log);
  };
  // Index 4 is SET EXTENDED WINDOW PARAMETERS; a row inserted before it would make this test run
  // another command.
  const auto setExtended = kCommands[4].send;
  EXPECT_THAT(logOf(read, {}, true), ElementsAre("WARNING: READ canceled by callback [CANCEL]"));
  EXPECT_THAT(logOf(read, shortReply(kCancel)),
              ElementsAre("WARNING: READ operation canceled by device"));
  EXPECT_THAT(logOf(read, shortReply(kGood, 112)),
              ElementsAre("ERROR: READ wrong Message Code (JPEG_HEADER_BLOCK)"));
  EXPECT_THAT(logOf(read, readReply(kGood, kState, 0x20)),
              ElementsAre("ERROR: READ [DOCUMENT_JAM]"));
  EXPECT_THAT(logOf(&QTRXProtocol::reserve, shortReply(kCancel)),
              ElementsAre("ERROR: RESERVE [CANCEL]"));
  EXPECT_THAT(logOf(&QTRXProtocol::objectPos, {}, true),
              ElementsAre("WARNING: OBJECT POSITION canceled by callback [CANCEL]",
                          "ERROR: OBJECT POSITION [CANCEL]"));
  // Empty means that no one-line message was logged, since outcomes() drops dumps.
  EXPECT_THAT(logOf(setExtended, longReply(kCheckCondition, kState, 0x20)), IsEmpty());
  EXPECT_THAT(logOf(setExtended, {}),
              ElementsAre("ERROR: SET EXTENDED WINDOW PARAMETERS [UNKNOWN_ERROR]"));
}

// The time in the reply counts hundredths of a second: 4500 is 45 seconds, of which 22.5 are
// slept. 4501 is refused, and the log shows it as 45010 milliseconds.
TEST(Reserve, SleepsHalfOfAWarmUpOfAtMost45Seconds) {
  const auto warmingUp = [](uint16_t state, uint16_t time) {
    return shortReply(kCheckCondition, kState, state).put16(6, time);
  };
  // The first three replies serve the first reserve(). The second of them has 0x400 set beside
  // 0x80, so its 46 seconds are neither slept nor refused, and it costs just one pause of 100 ms,
  // as the first does on top of its sleep.
  Bench bench{warmingUp(0x80, 4500), warmingUp(0x480, 4600), shortReply(), warmingUp(0x80, 4501)};
  EXPECT_EQ(bench.protocol.reserve(), SUCCESS);
  EXPECT_EQ(bench.clock.elapsed(), 22500ms + 2 * 100ms);
  EXPECT_EQ(bench.protocol.reserve(), UNKNOWN_ERROR);
  EXPECT_EQ(outcomes(bench.log).back(),
            "ERROR: RESERVE wrong Warm-Up time (45010 > 45 sec) [UNKNOWN_ERROR]");
}

// Size 16 passes while width and lines are both zero and fails once either is 1; size 17 passes
// even with 9 by 9. The largest size is 0x40000000 itself. In the last case the jam at byte 12
// takes precedence over the excessive size.
TEST(Read, RefusesBlocksThatAreTooLargeOrTooSmallForTheirLines) {
  const std::pair<Bytes, QTRXStatus> cases[] = {
      {blockReply(kEndBlock, 16), SUCCESS},
      {blockReply(kEndBlock, 16, 0, 1), UNKNOWN_ERROR},
      {blockReply(kLinkBlock, 16, 1, 0), UNKNOWN_ERROR},
      {blockReply(kLinkBlock, 17, 9, 9), SUCCESS},
      {blockReply(kLinkBlock, 0x40000000), SUCCESS},
      {blockReply(kLinkBlock, 0x40000001), UNKNOWN_ERROR},
      {blockReply(kNoCode, 0x40000001), UNKNOWN_ERROR},
      {blockReply(kState, 0x40000001).put16(12, 1), UNKNOWN_ERROR},
      {blockReply(kState, 0x40000001).put16(12, 0x20), DOCUMENT_JAM},
  };
  for (const auto& [reply, expected] : cases) {
    Bench bench{reply};
    EXPECT_EQ(read(bench.protocol), expected) << toHex(reply);
  }
}

TEST(SetWindow, AcceptsAPageWithinTwoPercentAndSaysWhatIsOdd) {
  const struct {
    Bytes reply;
    QTRXStatus expected;
    const char* logged;
  } cases[] = {
      {windowReply(2525, 3333), SUCCESS, "SUCCESS: SET WINDOW PARAMETERS"},
      {windowReply(2550, 3300).put8(3, 49), SUCCESS, "SUCCESS: SET WINDOW PARAMETERS"},
      {windowReply(2500, 3300), SUCCESS, "rough Horizontal Pixel Size (2500 ~ 2550)"},
      {windowReply(2550, 3366), SUCCESS, "rough Vertical Pixel Size (3366 ~ 3300)"},
      {windowReply(2499, 3300), PROTOCOL_ERROR, "wrong Horizontal Pixel Size (2499 != 2550)"},
      {windowReply(2550, 3367), PROTOCOL_ERROR, "wrong Vertical Size (3367 != 3300)"},
      {windowReply(2550 + (1 << 30), 3300), PROTOCOL_ERROR, "wrong Horizontal Pixel Size"},
      {windowReply(1, 3300), PROTOCOL_ERROR, "Wrong Horizontal Pixel Size (1)"},
      {windowReply(2550, 0), PROTOCOL_ERROR, "wrong Vertical Pixel Size (0)"},
      {windowReply(2550, 3300, 5), SUCCESS, "suspicious Compression Type: 'JPEG_LOSSLESS'"},
      {windowReply(2550, 3300, 9), SUCCESS, "wrong Compression Type (UNSUPPORTED)"},
      {windowReply(2550, 3300).put8(6, 2), SUCCESS, "wrong Document Source (UNSUPPORTED)"},
      {windowReply(2550, 3300).put8(16, 2), SUCCESS, "wrong Image Mirror value (UNSUPPORTED)"},
  };
  for (const auto& c : cases) {
    Bench bench{c.reply};
    EXPECT_EQ(setWindow(bench.protocol), c.expected) << c.logged;
    EXPECT_THAT(outcomes(bench.log).front(), HasSubstr(c.logged));
  }
}

// Sizes go out in 1/1200 inch, so 3.25 inches become 3900 (0f3c), but an offset is one byte of
// inches and one of hundredths, so 1.05 becomes 0105. Hundredths are not carried over: {2, 100} is
// sent as 0264 and logged as 2.100. The logged pixels are size times resolution, 3.25 x 600 =
// 1950.
TEST(SetWindow, PacksEverySettingAndReadsItBackForTheLog) {
  const QTRXSetWindowRequest request({.imageMode = QTRXImageMode::GRAY,
                                      .docSource = QTRXDocSource::DUPLEX_LONG_EDGE,
                                      .quality = 2,
                                      .backgroundRemoval = 1,
                                      .fringeRemoval = 1,
                                      .cmsIntent = QTRXCmsIntent::SATURATION,
                                      .fwImageMode = QTRXFwImageMode::PHOTO},
                                     {{{1, 5}, {2, 100}, {3, 25}, {4, 0}},
                                      {600, 1200},
                                      QTRXBrightness::EXT_LIGHT_1,
                                      QTRXCompression::JPEG_LOSSY,
                                      9});
  EXPECT_THAT(fromHex("1b a8 24 13 30 00000f3c 000012c0 07 08 0105 0264 03 06 6c 16 11 09"),
              ElementsAreArray(request.bytes().begin(), request.bytes().end()));

  const LogCapture log;
  request.log();
  EXPECT_THAT(log.messages(), ElementsAre("SET WINDOW PARAMETERS: SET  \n"
                                          R"(   window offset in inches:[1.05, 2.100]
   window size in inches:  [3.25, 4.00]
   window size in pixels:  [1950, 4800]
   resolution X:           _600
   resolution Y:           _1200
   image composition:      GRAY
   source type:            DUPLEX_LONG_EDGE
   quality:                SPEED
   CMS:                    SATURATION
   background removal:     ON
   descreen:               OFF
   fringe removal:         ON
   fw image mode:          PHOTO
   brightness:             EXT_LIGHT_1
   compression:            JPEG_LOSSY)"));
}

// Byte 13 is the code for the horizontal resolution. The codes do not rise with the resolution,
// and 123, which has none of its own, gets 0 just like 75.
TEST(SetWindow, HasItsOwnResolutionCodes) {
  Bytes codes;
  for (const uint32_t dots : {75, 100, 150, 200, 300, 600, 1200, 2400, 4800, 9600, 123}) {
    codes.push_back(QTRXSetWindowRequest({}, {.resolution = {dots, dots}}).bytes()[13]);
  }
  EXPECT_EQ(codes, (Bytes{0, 10, 2, 9, 5, 7, 8, 11, 12, 13, 0}));
}

// The first credential starts at byte 10 and the second length is fixed at byte 154, which leaves
// 144 bytes, too few for 160 (a0). Its length is still sent while its field stays zero; it is not
// cut short as the public key is.
TEST(UserAuthentication, SendsOnlyTheLengthsOfCredentialsThatLackRoom) {
  const QTRXUserAuthRequest request(QTRXAccountingMode::ACCOUNTING, QTRXPermissionType::User,
                                    Bytes(160, 1), Bytes(16, 2));
  EXPECT_EQ(toHex(request.bytes()),
            toHex(Wire(255, "1b a8 66 fb 00 00 000000a0").put(154, "00000010")));
}

// Under busy, 0x10 gives STATUS_BUSY, though under CHECK_CONDITION it means NO_DOCUMENT. A state
// of zero or the code kInfo does not go with busy and is a PROTOCOL_ERROR. The number at byte 9
// reaches the caller even when the answer is STATUS_BUSY.
TEST(CheckStartEvent, BusyMeansNotYetUnlessTheReplyMakesNoSense) {
  Bench bench{longReply(kBusy).put16(9, 290), longReply(kBusy, kState, 0x10),
              longReply(kBusy, kState, 0), longReply(kBusy, kInfo)};
  uint16_t value = 0;
  EXPECT_EQ(bench.protocol.checkStartEvent({1, false}, value), STATUS_BUSY);
  EXPECT_EQ(value, 290);
  for (const QTRXStatus expected : {STATUS_BUSY, PROTOCOL_ERROR, PROTOCOL_ERROR}) {
    EXPECT_EQ(bench.protocol.checkStartEvent({1, false}, value), expected);
  }
}

// The user asks to stop from the start, which ends READ and OBJECT POSITION, yet both requests go
// out here. One busy reply is enough for each, so neither command is repeated.
TEST(AbortAndRelease, TakeBusyAsDoneAndCannotBeCancelled) {
  Bench bench{shortReply(kBusy), shortReply(kBusy)};
  bench.user.stops = [] { return true; };
  EXPECT_EQ(bench.protocol.abort(), SUCCESS);
  EXPECT_EQ(bench.protocol.release(), SUCCESS);
  EXPECT_THAT(bench.device.requests(), ElementsAre(fromHex("1b a8 06 00"), fromHex("1b a8 17 00")));
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK::Inner
