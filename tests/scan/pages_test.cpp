// Whole pages from the simulated scanner, through real ports.

#include "codec/libjpeg_peer.h"
#include "framework/device/device.h"
#include "framework/log_capture.h"
#include "scan/fixtures.h"
#include "scan/session.h"
#include "simulator/scanner.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

using namespace testing;
using simulator::JbigOptions;
using simulator::JpegOptions;
using simulator::KeySize;
using test::Bytes;
using enum QTRXImageMode;
using enum QTRXStatus;

// Each of the two inverse transforms may be one off, and blue takes 1.772 times its chroma.
constexpr int kGrayTolerance = 1;
constexpr int kColorTolerance = 3;

enum class Road { Tcp, DeviceManager };

struct Connection {
  explicit Connection(const simulator::Scanner& scanner, Road road = Road::Tcp) {
    const char* address = scanner.address().c_str();
    EXPECT_EQ(road == Road::Tcp
                  ? device.open(Common::Net::STCPDeviceInfo(address))
                  : device.open(Common::DM::SDMDeviceInfo(1, 2, address, 0, DEVICE_MANAGER)),
              Common::SDevicePortStatus::SUCCESS);
    // Neither side is a multiple of a JPEG unit, and a page has three blocks.
    parameters = {.xResolution = 150,
                  .yResolution = 150,
                  .docSource = QTRXDocSource::ADF,
                  .areaWidth = {1, 35},
                  .areaHeight = {1, 95},
                  .timeoutProtocol = true,
                  .userId = "alice",
                  .password = "secret"};
  }

  // Leaves in `pages` those that were read whole.
  QTRXStatus scanAll() {
    QTRXActualParameters actual;
    QTRXStatus status = session.open(parameters, &actual);
    for (bool hasNext = true; status == SUCCESS && hasNext;) {
      status = scanPage();
      if (status == SUCCESS) status = session.queryNextPage(hasNext);
    }
    return status;
  }

  QTRXStatus scanPage() {
    Bytes page;
    for (QTRXImageBlock block; !block.isLastBlock();) {
      const QTRXStatus status = session.getImageBlock(QTRXOutputType::COLOR_TO_RGB, &block);
      if (status != SUCCESS) return status;
      page.insert(page.end(), block.getData(), block.getData() + block.getDataSize());
    }
    pages.push_back(page);
    return SUCCESS;
  }

  Common::SDevice device;
  User user;
  QTRXContinueWaitHostStart hostStart;
  QTRXSessionOptions options;
  QTRXScanParameters parameters;
  std::vector<Bytes> pages;
  QTRXSession session{device, &user, &hostStart, &options};
};

// What libjpeg-turbo makes of the blocks that were sent.
void replaceByDecoded(const std::vector<simulator::Block>& blocks, simulator::Image& image) {
  std::span<uint8_t> rest = image.bytes;
  for (const simulator::Block& block : blocks) {
    const size_t size = block.lines * image.bytesPerLine();
    test::decodeWithLibjpeg(block.data, rest.first(size));
    rest = rest.subspan(size);
  }
}

void expectAsServed(const simulator::Scanner& scanner, const std::vector<Bytes>& pages) {
  for (size_t i = 0; i < pages.size(); ++i) {
    const simulator::ServedPage served = scanner.pages().at(i);
    simulator::Image expected = scanner.sentImage(served);
    int tolerance = 0;
    if (served.compression == simulator::Compression::Jpeg) {
      replaceByDecoded(scanner.blocks(served), expected);
      tolerance = expected.mode == simulator::ColorMode::Gray ? kGrayTolerance : kColorTolerance;
    }
    ASSERT_EQ(pages[i].size(), expected.bytes.size());
    int worst = 0;
    for (size_t at = 0; at < pages[i].size(); ++at) {
      worst = std::max(worst, std::abs(pages[i][at] - expected.bytes[at]));
    }
    EXPECT_LE(worst, tolerance) << "page " << i + 1;
  }
}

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
  scanTwoSheets(
      Road::DeviceManager,
      {.encryptBlocks = true, .account = simulator::Account{}, .keySize = KeySize::Aes256});
}

INSTANTIATE_TEST_SUITE_P(, Pages, Range<size_t>(0, std::size(kFormats)),
                         [](const auto& tested) { return kFormats[tested.param].name; });

TEST(Jobs, DuplexAfterAWarmUpAndAStartFromThePanel) {
  const simulator::Scanner scanner(
      {.paper = {.sheets = 2},
       .timing = {
           .warmUpRounds = 1, .warmUpTime = std::chrono::milliseconds(20), .pressStartAfter = 1}});
  Connection connection(scanner);
  connection.parameters.docSource = QTRXDocSource::DUPLEX_SHORT_EDGE;
  connection.parameters.startFromScanner = true;
  EXPECT_EQ(connection.scanAll(), NO_DOCUMENT);  // Start is pressed again on an empty feeder
  EXPECT_EQ(connection.pages.size(), 4u);
  expectAsServed(scanner, connection.pages);
}

TEST(Jobs, AFaultOnTheSecondPageKeepsTheFirst) {
  using simulator::Opcode;
  const struct {
    simulator::Fault fault;
    Opcode opcode;
    Matcher<QTRXStatus> expected;
  } cases[] = {
      {simulator::State::Jam, Opcode::Read, DOCUMENT_JAM},
      {simulator::Status::Cancel, Opcode::Read, CANCEL},
      {simulator::fault::Garbage{}, Opcode::Read, Ne(SUCCESS)},
      {simulator::fault::Cut{100}, Opcode::ReadImage, AnyOf(UNKNOWN_ERROR, DEVICE_IO_ERROR)},
  };
  for (const auto& c : cases) {
    simulator::Scanner scanner;
    scanner.inject(c.fault, {.opcode = c.opcode, .page = 2, .block = 2});
    Connection connection(scanner);
    EXPECT_THAT(connection.scanAll(), c.expected);
    EXPECT_EQ(connection.pages.size(), 1u);
    expectAsServed(scanner, connection.pages);
  }
}

TEST(Jobs, ABadPasswordOrKeyEndsTheOpenAndLeavesNothingBehind) {
  using simulator::KeyFlaw;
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
  ASSERT_EQ(Connection(scanner).scanAll(), SUCCESS);
  EXPECT_FALSE(scanner.reserved());

  // The ports log what they move as hex digits with blanks between them.
  std::string logged;
  for (const std::string& message : log.messages()) logged += message;
  std::erase(logged, ' ');
  ASSERT_THAT(logged, HasSubstr("1ba866fb"));
  for (const Bytes& secret :
       {test::bytesOf("alice"), test::bytesOf("secret"), scanner.sessionKey()}) {
    EXPECT_EQ(test::toHex(scanner.received()).find(test::toHex(secret)), std::string::npos);
    EXPECT_EQ(logged.find(test::toHex(secret)), std::string::npos);
    EXPECT_EQ(logged.find(std::string(secret.begin(), secret.end())), std::string::npos);
  }
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK
