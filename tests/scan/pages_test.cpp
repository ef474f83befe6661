// Whole pages from the simulated scanner, through real ports.

#include "codec/libjpeg_peer.h"
#include "framework/log_capture.h"
#include "scan/connection.h"
#include "scan/session.h"
#include "simulator/resolution.h"
#include "simulator/scanner.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using simulator::JbigOptions;
using simulator::JpegOptions;
using simulator::KeySize;
using simulator::Opcode;
using test::Bytes;
using enum QTRXImageMode;
using enum QTRXStatus;

// Each of the two inverse transforms may be one off, and blue takes 1.772 times its chroma.
constexpr int kGrayTolerance = 1;
// Brightness may be off by 1 and blue adds up to 1.772, together 2.772, which rounds up to 3.
constexpr int kColorTolerance = 3;

// What libjpeg-turbo makes of the blocks that were sent.
void replaceByDecoded(const std::vector<simulator::Block>& blocks, simulator::Image& image) {
  // Each block is a JPEG of its own covering block.lines full rows. The decoded rows replace the
  // simulator's in place and rest moves on, so the blocks must come in page order.
  std::span<uint8_t> rest = image.bytes;
  for (const simulator::Block& block : blocks) {
    const size_t size = block.lines * image.bytesPerLine();
    test::decodeWithLibjpeg(block.data, rest.first(size));
    rest = rest.subspan(size);
  }
}

void expectAsServed(const simulator::Scanner& scanner, const std::vector<Bytes>& pages) {
  // The loop runs over the pages that arrived and checks nothing when there are none, so the
  // number of pages has to be tested by the caller.
  for (size_t i = 0; i < pages.size(); ++i) {
    const simulator::ServedPage served = scanner.pages().at(i);
    simulator::Image expected = scanner.sentImage(served);
    int tolerance = 0;
    if (served.compression == simulator::Compression::Jpeg) {
      replaceByDecoded(scanner.blocks(served), expected);
      tolerance = expected.mode == simulator::ColorMode::Gray ? kGrayTolerance : kColorTolerance;
    }
    // A difference in size ends the check here, before the loop below could read past the shorter
    // image.
    ASSERT_EQ(pages[i].size(), expected.bytes.size());
    int worst = 0;
    for (size_t at = 0; at < pages[i].size(); ++at) {
      worst = std::max(worst, std::abs(pages[i][at] - expected.bytes[at]));
    }
    EXPECT_LE(worst, tolerance) << "page " << i + 1;
  }
}

// One way for the scanner to code a page, with the image mode the host has to ask for. The name
// becomes the end of the test's name, so it must be unique and hold just letters, digits or
// underscores.
struct Format {
  const char* name;
  QTRXImageMode mode;
  simulator::Coding coding;
};

const Format kFormats[] = {
    {"RawColor", RGB, {}},
    {"RawPlanes", RGB, {.colorPlanes = true}},
    {"RawGray", GRAY, {}},
    {"RawLineArt", LINEART, {}},
    {"JbigLineArt", LINEART, {.jbig = JbigOptions{.stripeLines = 50, .typicalPrediction = true}}},
    {"JbigHalftone", HALF_TONE, {.jbig = JbigOptions{.twoLineTemplate = true}}},
    {"JpegGray", GRAY, {.jpeg = JpegOptions{}}},
    {"Jpeg420", RGB, {.jpeg = JpegOptions{}}},
    {"Jpeg444", RGB, {.jpeg = JpegOptions{.subsampled = false}}},
    {"JpegRestarts", RGB, {.jpeg = JpegOptions{.restartInterval = 5, .optimizedTables = true}}},
};

class Pages : public TestWithParam<size_t> {
 protected:
  void scanTwoSheets(Road road, const simulator::Security& security) {
    const Format& format = kFormats[GetParam()];
    const simulator::Scanner scanner(
        {.paper = {.sheets = 2, .noise = 3}, .coding = format.coding, .security = security});
    Connection connection(scanner, road);
    connection.parameters.imageMode = format.mode;
    ASSERT_EQ(connection.scanAll(), SUCCESS);
    EXPECT_EQ(connection.session.close(), SUCCESS);
    StartedCrypto::expectEmpty();
    EXPECT_FALSE(scanner.reserved());
    ASSERT_EQ(connection.pages.size(), 2u);
    // Ties the row to what was really sent: without this, a JPEG or JBIG row could pass on
    // uncompressed pages.
    EXPECT_EQ(scanner.pages()[0].compression != simulator::Compression::None,
              format.coding.jpeg || format.coding.jbig);
    expectAsServed(scanner, connection.pages);
  }

  StartedCrypto crypto;
};

TEST_P(Pages, ArriveOverTcp) { scanTwoSheets(Road::Tcp, {}); }

TEST_P(Pages, ArriveThroughTheDeviceManager) { scanTwoSheets(Road::DeviceManager, {}); }

TEST_P(Pages, ArriveEncryptedWithBothKeySizes) {
  scanTwoSheets(Road::Tcp, {.encryptBlocks = true, .keySize = KeySize::Aes128});
  // The second run adds a login, so credentials and blocks are encrypted in the same job.
  scanTwoSheets(
      Road::DeviceManager,
      {.encryptBlocks = true, .account = simulator::Account{}, .keySize = KeySize::Aes256});
}

// The empty first argument leaves the suite without a prefix, and the format's name stands in for
// its index, as in Pages.ArriveOverTcp/RawGray.
INSTANTIATE_TEST_SUITE_P(, Pages, Range<size_t>(0, std::size(kFormats)),
                         [](const auto& tested) { return kFormats[tested.param].name; });

TEST(Jobs, DuplexAfterAWarmUpAndAStartFromThePanel) {
  // The waits run on the test clock, so the warm-up costs no real time and the time spent can be
  // checked exactly.
  const test::TestClock clock;
  const simulator::Scanner scanner(
      {.paper = {.sheets = 2},
       .timing = {.warmUpRounds = 1, .warmUpTime = 20s, .pressStartAfter = 1}});
  Connection connection(scanner);
  connection.parameters.docSource = QTRXDocSource::DUPLEX_SHORT_EDGE;
  connection.parameters.startFromScanner = true;
  EXPECT_EQ(connection.scanAll(), NO_DOCUMENT);  // Start is pressed again on an empty feeder
  EXPECT_EQ(clock.elapsed(), 10s + 3 * 100ms);
  EXPECT_EQ(connection.pages.size(), 4u);
  expectAsServed(scanner, connection.pages);
}

TEST(Jobs, ThePanelStartsEachFlatbedPageUntilNobodyComes) {
  const test::TestClock clock;
  simulator::Scanner scanner({.model = {.panelStart = false, .anotherPage = true}});
  scanner.pressStart();
  // The first start is pressed before the job, the second while page 1 is served. Nobody presses a
  // third time, so after two pages the one-second wait runs out and the job ends with TIMEOUT.
  scanner.onPage([&](const simulator::ServedPage& page) {
    if (page.number == 1) scanner.pressStart();
  });
  Connection connection(scanner);
  connection.parameters.docSource = QTRXDocSource::FLATBED;
  connection.parameters.anotherPage = true;
  connection.parameters.startWaitSeconds = 1;
  EXPECT_EQ(connection.scanAll(), TIMEOUT);
  EXPECT_EQ(connection.pages.size(), 2u);
  expectAsServed(scanner, connection.pages);
}

TEST(Jobs, EndAtTheirPageCountAndAreNoFasterThanThePace) {
  const simulator::Scanner scanner({.timing = {.pageTime = 50ms}});
  Connection connection(scanner);
  connection.parameters.pageCount = 2;
  const platform::Instant start = platform::now();
  EXPECT_EQ(connection.scanAll(), SUCCESS);
  // No test clock here: two pages of 50 ms take at least 100 ms of real time. An upper limit would
  // depend on the machine.
  EXPECT_GE(platform::now() - start, 100ms);
  EXPECT_EQ(connection.pages.size(), 2u);
}

TEST(Jobs, GoOnAfterASignOfLifeBetweenPages) {
  for (const Road road : {Road::Tcp, Road::DeviceManager}) {
    LatestWaitClock clock;
    const simulator::Scanner scanner;
    Connection connection(scanner, road);
    ASSERT_EQ(connection.session.open(connection.parameters, &connection.actual), SUCCESS);
    ASSERT_EQ(connection.scanPage(), SUCCESS);
    // The clock may be moved only once the 30-second wait has begun; moved earlier, the wait would
    // count from the new time and not run out.
    ASSERT_TRUE(clock.awaitWaitOf(30s));
    clock.advance(30s);
    // The command must have reached the scanner before the next page is asked for, so that the
    // sign of life falls between the two pages.
    ASSERT_TRUE(scanner.waitForCommand(Opcode::TimeoutProtocol));

    bool hasNext = false;
    ASSERT_EQ(connection.session.queryNextPage(hasNext), SUCCESS);
    ASSERT_EQ(connection.scanPage(), SUCCESS);
    EXPECT_THAT(scanner.opcodes(), Contains(Opcode::TimeoutProtocol).Times(1));
    expectAsServed(scanner, connection.pages);
  }
}

TEST(Jobs, BothSidesMeanTheSameByEachResolution) {
  for (const simulator::Resolution& resolution : simulator::kResolutions) {
    for (const bool extended : {false, true}) {
      // A bit of 0 marks a resolution that the extended inquiry cannot express.
      if (extended && resolution.extendedInquiryBit == 0) continue;
      SCOPED_TRACE(resolution.dpi);
      // With a list of its own, the feeder's only resolution stands in for any that is asked for.
      const unsigned asked = extended ? 9600 : resolution.dpi;
      // In the extended round the general list holds 9600 and the feeder's list the resolution
      // under test, so the dpi expected below has to come from the feeder's list.
      const simulator::Scanner scanner({.model = {.resolutions = {asked},
                                                  .feederResolutions = {resolution.dpi},
                                                  .extendedInquiry = extended}});
      Connection connection(scanner);
      connection.parameters = {asked, asked, GRAY, QTRXDocSource::ADF, {}, {}, {0, 4}, {0, 8}};
      ASSERT_EQ(connection.session.open(connection.parameters, &connection.actual), SUCCESS);
      EXPECT_EQ(connection.actual.xResolution, resolution.dpi);
      ASSERT_EQ(connection.scanPage(), SUCCESS);
      EXPECT_EQ(scanner.pages().at(0).window.yDpi, resolution.dpi);
    }
  }
}

TEST(Jobs, TheHostIsToldToTurnJustThePagesThatComeTurned) {
  using simulator::Rotation;
  // The area's left edge is (14 - 1.35) x 1200 = 15180 when the page is to be upright, whoever
  // turns it, and 0 when it stays sideways. With mixed rotation the threshold decides who turns:
  // for the same scan it is the device at 150 dpi and the host at 100.
  const struct {
    Rotation rotation;
    unsigned mixedDpi;
    QTRXOrientation orientation;
    bool turned;
    uint32_t left;  // upright: 14 inches less the area's 1.35
  } cases[] = {
      {Rotation::Device, 0, QTRXOrientation::AsReported, false, 15180},
      {Rotation::Host, 0, QTRXOrientation::AsReported, true, 15180},
      {Rotation::Host, 0, QTRXOrientation::SIDEWAYS, false, 0},
      {Rotation::Mixed, 150, QTRXOrientation::UPRIGHT, false, 15180},
      {Rotation::Mixed, 100, QTRXOrientation::UPRIGHT, true, 15180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const simulator::Scanner scanner(
        {.model = {.rotation = c.rotation, .mixedRotationDpi = c.mixedDpi},
         .paper = {.sheets = 1}});
    Connection connection(scanner);
    connection.parameters.orientation = c.orientation;
    ASSERT_EQ(connection.scanAll(), SUCCESS);
    EXPECT_EQ(connection.actual.hostRotation, c.turned);
    // The scanner must send a page turned by a quarter exactly when the host is told to turn it.
    EXPECT_EQ(scanner.pages().at(0).quarterTurns, c.turned ? 1u : 0u);
    EXPECT_EQ(scanner.pages().at(0).window.left, c.left);
    expectAsServed(scanner, connection.pages);
  }
}

TEST(Jobs, AFaultOnTheSecondPagePassesOrKeepsTheFirst) {
  using simulator::State, simulator::Status;
  using namespace simulator::fault;
  // The faults that end in SUCCESS are passing ones: the job goes on and both pages arrive.
  // Status::Busy is of this kind, while Status::InUse ends the job with BUSY. The last two rows
  // name ReadImage, since they strike during the transfer of image data.
  const struct {
    simulator::Fault fault;
    Matcher<QTRXStatus> expected;
    Opcode opcode = Opcode::Read;
  } cases[] = {
      {State::WarmingUp, SUCCESS},
      {State::Busy, SUCCESS},
      {State::SecurityError, SUCCESS},  // means nothing to READ, which asks again
      {Status::Busy, SUCCESS},
      {State::NoDocument, NO_DOCUMENT},
      {State::Jam, DOCUMENT_JAM},
      {State::CoverOpen, COVER_OPEN},
      {State::Locked, LOCKED},
      {State::InvalidArea, INVALID_AREA},
      {State::Banknote, BANKNOTE},
      {State::QuotaExceeded, EXCEEDED_ACCOUNT_QUOTA},
      {Status::Cancel, CANCEL},
      {Status::InUse, BUSY},
      {Status::NotSupported, NOT_SUPPORTED_BY_DEVICE},
      {Garbage{}, UNKNOWN_ERROR},
      {Stall{100}, DEVICE_TIMEOUT, Opcode::ReadImage},
      {Cut{100}, AnyOf(UNKNOWN_ERROR, DEVICE_IO_ERROR), Opcode::ReadImage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    test::TestClock clock;
    simulator::Scanner scanner({.paper = {.sheets = 2}});
    // At block 2 of page 2 one page is complete and the next has begun, so the page count below
    // also shows that part of a page is not handed out.
    scanner.inject(c.fault, {.opcode = c.opcode, .page = 2, .block = 2});
    // Moves the clock while the scanner is stalled, so the session's timeout is reached without
    // real waiting.
    scanner.whileStalled([&] { clock.advance(10s); });
    Connection connection(scanner);
    const QTRXStatus status = connection.scanAll();
    EXPECT_THAT(status, c.expected);
    EXPECT_EQ(connection.pages.size(), status == SUCCESS ? 2u : 1u);
    expectAsServed(scanner, connection.pages);
  }
}

TEST(Jobs, EachKindOfLoginArrivesAsItWasMeant) {
  using enum QTRXAccountingMode;
  using simulator::LoginKind;
  const std::pair<QTRXAccountingMode, simulator::Login> cases[] = {
      {ACCOUNTING, {LoginKind::Accounting, true, "alice", "secret"}},
      {ID_ONLY, {LoginKind::IdOnly, false, "alice", ""}},
      {UP_TOKEN, {LoginKind::Token, false, "alice", ""}},
      {PINCODE_PASSWORD, {LoginKind::PinCode, false, "", "secret"}},
  };
  const StartedCrypto crypto;
  for (const auto& [mode, login] : cases) {
    const simulator::Scanner scanner(
        {.security = {.account = simulator::Account{.kinds = {login.kind}}}});
    Connection connection(scanner);
    QTRXCapabilities capabilities;
    ASSERT_EQ(connection.session.getCapabilities(&capabilities), SUCCESS);
    EXPECT_EQ(capabilities.accountingModes, uint32_t(mode));
    connection.parameters.accountingMode = mode;
    // Only the ACCOUNTING row sets group; the others keep the default and must arrive without it.
    if (login.group) connection.parameters.permissionType = QTRXPermissionType::Group;
    EXPECT_EQ(connection.session.open(connection.parameters, &connection.actual), SUCCESS);
    // The connection's user and password are the same in each round, and what a mode does not use
    // must arrive empty.
    EXPECT_THAT(scanner.logins(),
                ElementsAre(FieldsAre(login.kind, login.group, login.user, login.password)));
  }
}

TEST(Jobs, ABadPasswordOrKeyEndsTheOpenAndLeavesNothingBehind) {
  using simulator::KeyFlaw;
  // The first two are refused at login, the last two during the key exchange. Whichever step
  // fails, the scanner must end up unreserved and no key may stay behind.
  const std::pair<simulator::Security, QTRXStatus> cases[] = {
      {{.account = simulator::Account{.password = "other"}}, INVALID_PASSWORD},
      {{.account = simulator::Account{.user = "bob"}}, INVALID_ID},
      {{.encryptBlocks = true, .keyFlaw = KeyFlaw::OverlongLength}, SECURITY_ERROR},
      {{.encryptBlocks = true, .keyFlaw = KeyFlaw::OffCurve}, SECURITY_ERROR},
  };
  const StartedCrypto crypto;
  for (const auto& [security, expected] : cases) {
    const simulator::Scanner scanner({.security = security});
    Connection connection(scanner);
    EXPECT_EQ(connection.scanAll(), expected);
    EXPECT_FALSE(scanner.reserved());
    StartedCrypto::expectEmpty();
  }
}

TEST(Jobs, NoSecretShowsOnTheWireOrInTheLog) {
  const StartedCrypto crypto;
  const test::LogCapture log;
  const simulator::Scanner scanner(
      {.paper = {.sheets = 1},
       .security = {.encryptBlocks = true, .account = simulator::Account{}}});
  // The temporary Connection is destroyed at the end of this statement, and with it the session;
  // the next line relies on the scanner being released by then.
  ASSERT_EQ(Connection(scanner).scanAll(), SUCCESS);
  EXPECT_FALSE(scanner.reserved());

  // The ports log what they move as hex digits with blanks between them.
  std::string logged;
  for (const std::string& message : log.messages()) logged += message;
  std::erase(logged, ' ');
  // Shows that the log holds the login request in the form searched below; on an empty log the
  // searches would pass without testing anything.
  ASSERT_THAT(logged, HasSubstr("1ba866fb"));
  for (const Bytes& secret :
       {test::bytesOf("alice"), test::bytesOf("secret"), scanner.sessionKey()}) {
    EXPECT_EQ(test::toHex(scanner.received()).find(test::toHex(secret)), std::string::npos);
    EXPECT_EQ(logged.find(test::toHex(secret)), std::string::npos);
    // Looks for the raw bytes, in case a message prints a secret as text. Erasing the blanks above
    // does not hide the two words, as neither contains one.
    EXPECT_EQ(logged.find(std::string(secret.begin(), secret.end())), std::string::npos);
  }
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK
