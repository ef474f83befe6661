/*
 * Runs a session against scripted replies and checks the opcodes it sends, the statuses it returns
 * and the blocks it hands out. Most tests open a session, drop the opcodes of the opening by
 * calling sent(), then script the replies to one call and compare what that call sent. Replies are
 * used strictly in order, so each must stand where the session asks for it; the standing reply
 * fills in after the last one. The tests of the sign of life at the end also involve a thread of
 * the session, which they steer through the clock and observe through the log.
 */
#include <future>

#include "scan/array_limit.h"
#include "scan/session_fixture.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using Answer = IQTRXHostStart::Answer;
using enum QTRXDataType;
using enum QTRXOutputType;

constexpr uint8_t kAllButSecurity = 0x19;
constexpr uint8_t kTimeoutOnly = 0x08;

const Wire kReserved = shortReply();
const Wire kWindowSet = shortReply();
// The last argument separates the outcomes of opcode 31: 1 with GOOD is a page in place, while
// 0x10 leads to NO_DOCUMENT or the end of the pages, and 0x20 to DOCUMENT_JAM.
const Wire kPositioned = shortReply(kGood, kState, 1);
const Wire kFeederEmpty = shortReply(kCheckCondition, kState, 0x10);
const Wire kJammed = shortReply(kCheckCondition, kState, 0x20);
const Wire kStarted = longReply();
const Wire kNotStarted = longReply(kBusy);

// Byte 17 of the reply to opcode 24 carries the compression that the session then expects in the
// blocks. A failed ASSERT here leaves only this helper, not the calling test. The last sent()
// discards the opcodes of the opening, so that a test sees just its own.
void openWith(Job& job, const Bytes& inquiry = inquiryReply(), uint8_t compression = 0) {
  ASSERT_EQ(job.open({inquiry, kReserved, shortReply().put8(17, compression), kPositioned}),
            SUCCESS);
  job.sent();
}

TEST(Session, OpensWithWhatTheDeviceCanDoOfWhatIsAsked) {
  Job job;
  job.parameters = {.xResolution = 200,
                    .yResolution = 200,
                    .imageMode = QTRXImageMode::LINEART,
                    .docSource = QTRXDocSource::AUTO,
                    .areaX = {1},
                    .areaWidth = {2},
                    .brightness = 130,
                    .timeoutProtocol = true,
                    .pageCount = 4,
                    .sbscMode = true};
  const Wire extended = longReply().put(14, "02 01 01").put16(29, 0x10);
  // The replies stand in the order of the opcodes 12, 13, 16, 25, 24 and 31. The size of 600 by
  // 2550 in the window reply has to match the request: 0x960 and 0x27d8 are 2400 and 10200, and a
  // quarter of each is the size at 300 dpi instead of 1200.
  ASSERT_EQ(job.open({inquiryReply(kAllButSecurity).put8(38, 0x86), extended, kReserved,
                      longReply(), windowReply(600, 2550, 4).put8(6, 1).put8(18, 7), kPositioned}),
            SUCCESS);
  EXPECT_EQ(job.sent(), "121316252431");
  EXPECT_EQ(job.device.requests()[3], Wire(255, "1b a8 25 fb 01 00 01"));
  EXPECT_EQ(job.device.requests()[4],
            fromHex("1b a8 24 13 30 00000960 000027d8 05 05 0b00 0000 00 04 01 17 80 04"));
  EXPECT_THAT(job.actual, FieldsAre(7, true, 300, 300, QTRXDocSource::ADF));
  EXPECT_TRUE(job.session.isOpened());
}

// Compared with the test above, 13 and 25 are not sent because the inquiry reply does not offer
// them, and 31 is left out because objectPosition is false.
TEST(Session, AsksAPlainDeviceForNothingThatItLacks) {
  Job job;
  job.parameters = {
      .brightness = 125, .timeoutProtocol = true, .pageCount = 4, .objectPosition = false};
  ASSERT_EQ(job.open({inquiryReply().put8(50, 0x11)}), SUCCESS);
  EXPECT_EQ(job.sent(), "121624");
  EXPECT_EQ(job.device.requests()[2],
            fromHex("1b a8 24 13 30 000027d8 000036d8 00 00 0000 0000 05 00 01 03 40 00"));
  // Starts as true, so the false must come from the call, which answers without asking the device.
  bool hasNext = true;
  EXPECT_EQ(job.session.queryNextPage(hasNext), SUCCESS);
  EXPECT_FALSE(hasNext);
  EXPECT_EQ(job.sent(), "");
}

// The figures agree with steps of 50 for the plain level, and with steps of 20 counted from 16 for
// the extended one, both rounded to the nearest. A brightness of 25 is half a step of 50 and gives
// level 1, whereas 24 gives 0; 10 is half a step of 20 and gives 17. Byte 16 of the extended reply
// selects the range, and byte 22 of the request carries the level.
TEST(Session, RoundsTheBrightnessToTheLevelsOfTheDevice) {
  const struct {
    uint8_t brightness, level, extendedLevel;
  } cases[] = {{0, 0, 16}, {9, 0, 16}, {10, 0, 17}, {24, 0, 17}, {25, 1, 17}, {200, 4, 26}};
  for (const auto& c : cases) {
    for (const bool extended : {false, true}) {
      Job job;
      job.parameters = {.brightness = c.brightness, .objectPosition = false};
      ASSERT_EQ(job.open({inquiryReply(1), longReply().put8(16, extended)}), SUCCESS);
      EXPECT_EQ(job.device.requests().back().at(22), extended ? c.extendedLevel : c.level);
    }
  }
}

// Once 16 has succeeded, each failure must end with 06 and 17, or the device would stay reserved.
// In the first case 16 itself fails, so there is nothing to give back. The two cases without
// replies fail before 24 is sent, and the window of 9 by 9 fails because it is not the size that
// was asked for.
TEST(Session, AFailedOpenReleasesTheDeviceOnceItWasReserved) {
  const struct {
    QTRXScanParameters parameters;
    std::vector<Bytes> replies;
    QTRXStatus expected;
    const char* sent;
  } cases[] = {
      {{}, {kJammed}, DOCUMENT_JAM, "1216"},
      {{.docSource = QTRXDocSource::DUPLEX_SHORT_EDGE}, {}, INVALID_PARAMETER, "12160617"},
      {{.xResolution = 1200, .yResolution = 1200}, {}, INVALID_PARAMETER, "12160617"},
      {{}, {kReserved, windowReply(9, 9)}, PROTOCOL_ERROR, "1216240617"},
      {{}, {kReserved, kWindowSet, kFeederEmpty}, NO_DOCUMENT, "121624310617"},
  };
  for (const auto& c : cases) {
    Job job;
    job.parameters = c.parameters;
    // Queued one by one because open() takes an initializer_list, which cannot be made from the
    // vector in the table.
    job.device.reply(inquiryReply());
    for (const Bytes& reply : c.replies) job.device.reply(reply);
    EXPECT_EQ(job.open({}), c.expected);
    EXPECT_EQ(job.sent(), c.sent);
    EXPECT_FALSE(job.session.isOpened());
  }
}

TEST(Session, RefusesOperationsInTheWrongStateAndIsClosedAfterAnyClose) {
  Job job;
  bool hasNext = true;
  EXPECT_EQ(job.fetch({}), INVALID_PARAMETER);
  EXPECT_EQ(job.session.queryNextPage(hasNext), INVALID_PARAMETER);
  EXPECT_FALSE(hasNext);
  EXPECT_EQ(job.session.close(), INVALID_PARAMETER);
  EXPECT_EQ(job.sent(), "");

  openWith(job);
  EXPECT_EQ(job.open({}), INVALID_PARAMETER);
  // Both steps of the close fail. The second is sent all the same, the first failure is the one
  // returned, and the session counts as closed.
  job.script({shortReply(0xFF), shortReply(kCancel)});
  EXPECT_EQ(job.session.close(), NOT_SUPPORTED_BY_DEVICE);
  EXPECT_EQ(job.sent(), "0617");
  EXPECT_FALSE(job.session.isOpened());
}

// The third and fourth requests carry a start, the fifth does not: StartNow and the value 7 both
// go out as 01, KeepWaiting as 00. The host hears 5, 4 and 4 because the two pauses between the
// rounds take no more than a second together and the rest is rounded down.
TEST(PanelStart, PassesOnWhatTheHostSaysInEachRound) {
  Job job;
  job.parameters = {.startFromScanner = true, .startWaitSeconds = 5};
  job.host.answers = {Answer::StartNow, Answer(7), Answer::KeepWaiting};
  ASSERT_EQ(job.open({inquiryReply(), kReserved, kNotStarted, kNotStarted, kStarted, kWindowSet,
                      kPositioned}),
            SUCCESS);
  const Wire waiting(255, "1b a8 20 fb 0005 00 00"), starting(255, "1b a8 20 fb 0005 00 01");
  EXPECT_THAT(job.device.requests(), ElementsAre(_, _, starting, starting, waiting, _, _));
  EXPECT_THAT(job.host.asked, ElementsAre(5, 4, 4));
}

TEST(PanelStart, EndsAfterFiveMinutes) {
  Job job;
  job.parameters.startFromScanner = true;
  // The device never reports a start, so the waiting can end only by its time limit. The same busy
  // reply then meets 06 and 17, and open still returns TIMEOUT.
  job.device.standingReply = kNotStarted;
  EXPECT_EQ(job.open({inquiryReply(), kReserved}), TIMEOUT);
  EXPECT_EQ(job.clock.elapsed(), 300s);
  EXPECT_THAT(job.sent(), EndsWith("20200617"));
}

TEST(PanelStart, EndsWhenTheUserOrTheHostStops) {
  for (const bool byHost : {false, true}) {
    Job job;
    job.parameters.startFromScanner = true;
    job.host.answers = {Answer::KeepWaiting, Answer::StopWaiting};
    // The user stops only after the host has been asked once, so a first 20 goes out in both
    // variants. The host's own stop comes with its second answer, before a second 20.
    job.user.stops = [&] { return !byHost && !job.host.asked.empty(); };
    EXPECT_EQ(job.open({inquiryReply(), kReserved, kNotStarted}), CANCEL);
    EXPECT_EQ(job.sent(), byHost ? "12162006170617" : "1216200617");
  }
}

// With the feeder, 31 comes first, and only an empty feeder leads to the wait with 20 and another
// 31. The flatbed cannot report an empty feeder, so there the wait comes first. Without the panel,
// an empty feeder is the normal end: SUCCESS and no next page.
TEST(NextPage, WaitsForThePanelOnTheFlatbedAndWhenTheFeederIsEmpty) {
  using enum QTRXDocSource;
  const struct {
    QTRXDocSource source;
    bool panel;
    std::vector<Bytes> replies;
    QTRXStatus expected;
    bool hasNext;
    const char* sent;
  } cases[] = {
      {ADF, false, {kPositioned}, SUCCESS, true, "31"},
      {ADF, false, {kFeederEmpty}, SUCCESS, false, "31"},
      {ADF, false, {kJammed}, DOCUMENT_JAM, false, "31"},
      {ADF, true, {kPositioned}, SUCCESS, true, "31"},
      {ADF, true, {kFeederEmpty, kStarted, kPositioned}, SUCCESS, true, "312031"},
      {ADF, true, {kFeederEmpty, kStarted, kFeederEmpty}, NO_DOCUMENT, true, "312031"},
      {FLATBED, true, {kNotStarted, kStarted, kPositioned}, SUCCESS, true, "202031"},
      {FLATBED, true, {longReply(kCancel)}, CANCEL, false, "20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Job job;
    job.parameters = {.docSource = c.source, .anotherPage = c.panel};
    // An empty reply adds nothing to the stream, so one list serves both variants: with the panel,
    // the opening itself waits for a start and needs kStarted.
    ASSERT_EQ(job.open({inquiryReply(1), longReply().put8(32, 1), kReserved,
                        c.panel ? Bytes(kStarted) : Bytes(), kWindowSet, kPositioned}),
              SUCCESS);
    job.sent();
    for (const Bytes& reply : c.replies) job.device.reply(reply);
    // Begins as the opposite of what is expected, so that a call which leaves it untouched fails
    // the test.
    bool hasNext = !c.hasNext;
    EXPECT_EQ(job.session.queryNextPage(hasNext), c.expected);
    EXPECT_EQ(hasNext, c.hasNext);
    EXPECT_EQ(job.sent(), c.sent);
  }
}

// The image mode gives the decoded type, and the compression decides whether the block arrives as
// JPEG, JBIG or raw. A value such as 200 is taken as raw. Byte 49 of the inquiry reply chooses
// between RGB triplets and lines. The width is 0 for compressed data; for bits, the 3 in the block
// header counts bytes, which makes 24 pixels.
TEST(Blocks, AreTypedByTheCompressionThatTheDeviceChose) {
  const struct {
    QTRXImageMode mode;
    uint8_t structure, compression;
    QTRXDataType type, decoded;
    uint32_t width;
  } cases[] = {
      {QTRXImageMode::RGB, 0, 0, RGB_TRIPLETS, RGB_TRIPLETS, 3},
      {QTRXImageMode::RGB, 1, 0, RGB_LINES, RGB_LINES, 3},
      {QTRXImageMode::RGB, 1, 6, JPEG_DATA, RGB_TRIPLETS, 0},
      {QTRXImageMode::GRAY, 1, 5, JPEG_DATA, GRAY_BYTES, 0},
      {QTRXImageMode::GRAY, 1, 200, GRAY_BYTES, GRAY_BYTES, 3},
      {QTRXImageMode::HALF_TONE, 0, 0, BW_BITS, BW_BITS, 24},
      {QTRXImageMode::LINEART, 0, 4, JBIG_DATA, BW_BITS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Job job;
    job.parameters.imageMode = c.mode;
    openWith(job, inquiryReply().put8(49, c.structure), c.compression);
    const Bytes data = noise(20, 3);
    ASSERT_EQ(job.fetch({blockReply(kLinkBlock, 20, 3, 2), data}), SUCCESS);
    EXPECT_EQ(job.device.requests().back(), fromHex("1b a8 29 00"));
    EXPECT_EQ(job.block.getDataType(), c.type);
    EXPECT_EQ(job.block.getDecodedType(), c.decoded);
    EXPECT_EQ(job.block.getWidth(), c.width);
    EXPECT_EQ(toHex(job.block.getBuffer()), toHex(data));
    EXPECT_FALSE(job.block.isLastBlock());
  }
}

// In the first case three lines of three RGB pixels need 27 bytes, but the block has 20; two lines
// need 18 and would fit. The data must be read even when the block is refused, since the next
// reply follows it in the same stream.
TEST(Blocks, ThatCannotBeUsedAreReadAllTheSame) {
  const struct {
    uint8_t compression;
    uint16_t lines;
    QTRXOutputType output;
    QTRXStatus expected;
  } cases[] = {
      {0, 3, DECRYPTED_RAW_DATA, INVALID_PARAMETER}, {0, 2, QTRXOutputType(3), INVALID_PARAMETER},
      {1, 2, DECRYPTED_RAW_DATA, INVALID_PARAMETER}, {1, 2, COLOR_TO_RGB, UNKNOWN_ERROR},
      {6, 2, COLOR_TO_RGB, UNKNOWN_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Job job;
    openWith(job, inquiryReply(), c.compression);
    EXPECT_EQ(job.fetch({blockReply(kEndBlock, 20, 3, c.lines), noise(20, 3)}, c.output),
              c.expected);
    EXPECT_EQ(job.block.getDataType(), UNDEFINED);
    EXPECT_EQ(job.device.unread(), 0u);
  }
}

TEST(Blocks, OfNoSizeOrCutShortAreNotHandedOut) {
  Job job;
  openWith(job);
  // Without this the standing reply would supply the byte that the second block lacks, and the cut
  // would go unnoticed.
  job.device.standingReply.clear();
  EXPECT_EQ(job.fetch({blockReply(kEndBlock, 0)}), UNKNOWN_ERROR);
  EXPECT_EQ(job.sent(), "28");
  EXPECT_EQ(job.fetch({blockReply(kEndBlock, 20, 3, 2), noise(19, 3)}), UNKNOWN_ERROR);
  EXPECT_EQ(job.block.getDataType(), UNDEFINED);
}

TEST(Blocks, ForWhichThereIsNoMemoryAreAnError) {
  Job job;
  openWith(job);
  // Set after the opening, so that it meets the buffer of the block: 20 by 20 RGB pixels are 1200
  // bytes, above the limit of 1000.
  const ArrayLimit limit(1000);
  EXPECT_EQ(job.fetch({blockReply(kEndBlock, 1200, 20, 20)}), UNKNOWN_ERROR);
  EXPECT_EQ(job.block.getDataType(), UNDEFINED);
}

// The blocks hold 12 bytes but no lines, which makes them NULL_DATA. With readAgain and a
// conversion the session goes on to the next block, hence 28 and 29 twice, and hands out the end
// block even though it is empty too. Otherwise the caller gets the first one, which is not the
// last of the page.
TEST(Blocks, ThatAreEmptyArePassedOverOnlyWithinAPageThatTheSessionConverts) {
  const Bytes filler(12);
  for (const uint8_t compression : {0, 6}) {
    for (const bool readAgain : {false, true}) {
      for (const QTRXOutputType output : {COLOR_TO_BGR, DECRYPTED_RAW_DATA}) {
        Job job({.readAgain = readAgain});
        openWith(job, inquiryReply(), compression);
        ASSERT_EQ(job.fetch({blockReply(kLinkBlock, 12), filler, blockReply(kEndBlock, 12), filler},
                            output),
                  SUCCESS);
        const bool passedOver = readAgain && output == COLOR_TO_BGR;
        EXPECT_EQ(job.sent(), passedOver ? "28292829" : "2829");
        EXPECT_EQ(job.block.getDataType(), NULL_DATA);
        EXPECT_EQ(job.block.isLastBlock(), passedOver);
      }
    }
  }
}

TEST(Blocks, AreConvertedUnlessTheUserStopsFirst) {
  Job job;
  openWith(job);
  const Bytes rgb = fromHex("010203 040506 070809 0a0b0c 0d0e0f 101112");
  ASSERT_EQ(job.fetch({blockReply(kLinkBlock, 18, 3, 2), rgb}, COLOR_TO_BGR), SUCCESS);
  EXPECT_EQ(bytesIn(job.block), fromHex("030201 060504 090807 0c0b0a 0f0e0d 121110"));
  // Becomes true once the data has been read, so the stop falls between reading the block and
  // converting it.
  job.user.stops = [&] { return job.device.unread() == 0; };
  EXPECT_EQ(job.fetch({blockReply(kLinkBlock, 18, 3, 2), rgb}, COLOR_TO_BGR), CANCEL);
}

// A page has been read, and nothing but the test moves the clock.
class KeepingAlive : public Test, protected Job {
 protected:
  // The first block must not start the thread, as the log shows; it starts after the last block of
  // the page, when the device would otherwise hear nothing until the next call.
  void SetUp() override {
    parameters.timeoutProtocol = true;
    openWith(*this, inquiryReply(kTimeoutOnly));
    ASSERT_EQ(fetch({blockReply(kLinkBlock, 1), Bytes(1)}), SUCCESS);
    ASSERT_EQ(timesLogged("Timeout Routine start"), 0);
    ASSERT_EQ(fetch({blockReply(kEndBlock, 1), Bytes(1)}), SUCCESS);
    sent();
  }

  std::ptrdiff_t timesLogged(const char* message) const {
    return std::ranges::count(log.messages(), message);
  }

  // Compares starts with ends, so it is also true if no thread has started; it tells something
  // only after a wait of the thread has been seen.
  bool threadHasEnded() const {
    return timesLogged("QTRXSessionImpl::timeoutProtocolThreadProc: end") ==
           timesLogged("Timeout Routine start");
  }

  // The clock may move only once the thread is known to wait, or the step could come before the
  // wait begins. After 29 s the thread waits for the remaining second and has sent nothing; one
  // second later 22 goes out, and the new wait of 30 s shows that the sending is over.
  void expectSignOfLifeAfter30Seconds() {
    ASSERT_TRUE(clock.awaitWaitOf(30s));
    clock.advance(29s);
    ASSERT_TRUE(clock.awaitWaitOf(1s));
    EXPECT_EQ(sent(), "");
    clock.advance(1s);
    ASSERT_TRUE(clock.awaitWaitOf(30s));
    EXPECT_EQ(sent(), "22");
  }
};

TEST_F(KeepingAlive, ItsWaitOf30SecondsEndsAtOnceForTheNextPage) {
  clock.letWaitsBlock();
  ASSERT_TRUE(clock.awaitBlockOf(30s));
  script({kPositioned});
  // Runs on a thread of its own so that the test can limit it to 5 s of real time, while the
  // session's clock stands still.
  auto query = std::async(std::launch::async, [this] {
    bool hasNext = false;
    return session.queryNextPage(hasNext);
  });
  ASSERT_EQ(query.wait_for(5s), std::future_status::ready) << "the stop waited for the 30 s";
  EXPECT_EQ(query.get(), SUCCESS);
  EXPECT_TRUE(threadHasEnded());
  EXPECT_EQ(sent(), "31");
}

TEST_F(KeepingAlive, SendsEvery30SecondsUntilTheClose) {
  expectSignOfLifeAfter30Seconds();
  expectSignOfLifeAfter30Seconds();
  EXPECT_EQ(session.close(), SUCCESS);
  EXPECT_TRUE(threadHasEnded());
}

// The thread ends before the inquiry uses the device and a new one starts afterwards, with a full
// 30 s ahead of it.
TEST_F(KeepingAlive, PausesForAnInquiry) {
  script({inquiryReply(kTimeoutOnly)});
  QTRXCapabilities capabilities;
  ASSERT_EQ(session.getCapabilities(&capabilities), SUCCESS);
  EXPECT_EQ(timesLogged("QTRXSessionImpl::timeoutProtocolThreadProc: end"), 1);
  EXPECT_EQ(sent(), "12");
  expectSignOfLifeAfter30Seconds();
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK::Inner
