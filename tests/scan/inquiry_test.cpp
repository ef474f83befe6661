/*
 * Feeds prepared device replies to the inquiry code and checks the requests it sends, the
 * capabilities it reads and the lines it logs. Tests overwrite bytes of a sound reply at given
 * offsets and pass it through a scripted Job to getCapabilities, through a Bench to the protocol's
 * inquiry call, or straight into a dump function. Scripted replies are used up in the order of the
 * requests, so the plain inquiry reply must stand before the extended one.
 */
#include "scan/protocol/inquiry_dump.h"
#include "scan/session_fixture.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

constexpr uint8_t kExtended = 0x01;

// From byte 9 on come brightness 0x6E = 110, contrast 0x78 = 120 and sharpness 5; byte 13 is
// background removal, byte 14 the rotation and byte 15 the orientation. From byte 27 on, color,
// gray and black-and-white each have a flatbed list, a feeder list and the code of a rotation
// threshold. Byte 43 is the code of the default resolution.
Wire extendedReply() {
  return longReply(kGood, kInfo)
      .put(9, "6e 78 05 01 32 03 00 01 01 f9")
      .put(27, "0013 0010 05 01 0002 0004 07 0008 0040 08 04 01");
}

// The unread check makes a leftover reply an error, so the list also states how many inquiries the
// session must make. ASSERT macros cannot be used here, because they return without a value.
QTRXCapabilities capabilitiesFrom(std::initializer_list<Bytes> replies,
                                  QTRXSessionOptions options = {}) {
  Job job(options);
  job.script(replies);
  QTRXCapabilities capabilities;
  EXPECT_EQ(job.session.getCapabilities(&capabilities), SUCCESS);
  EXPECT_EQ(job.device.unread(), 0u);
  return capabilities;
}

// Reply is deduced from the dump function, so the caller picks the reply type by the function it
// passes. The copy checks no bounds: bytes must not be longer than the reply.
template <typename Reply>
std::vector<std::string> dumpOf(const Bytes& bytes, void (*dump)(const Reply&)) {
  Reply reply;
  std::ranges::copy(bytes, reply.bytes().begin());
  const LogCapture log;
  dump(reply);
  return log.messages();
}

TEST(Inquiry, GoesByCommandWhenTheControlEndpointCannotServeIt) {
  Job job;
  QTRXCapabilities capabilities;
  job.device.controlAnswers = {{.data = inquiryReply(kExtended)}, {.data = extendedReply()}};
  ASSERT_EQ(job.session.getCapabilities(&capabilities), SUCCESS);
  EXPECT_THAT(job.device.controlRequests,
              ElementsAre(FieldsAre(0xC1, 0xA8, 0, 0), FieldsAre(0xC1, 0xA8, 0x100, 0)));
  EXPECT_THAT(job.device.requests(), IsEmpty());

  job.script({inquiryReply(kExtended), extendedReply()});
  ASSERT_EQ(job.session.getCapabilities(&capabilities), SUCCESS);
  // The fourth byte counts what follows it: 0 in the plain request, 0xFB = 251 in the extended
  // one, which makes 4 + 251 = 255 bytes.
  EXPECT_THAT(job.device.requests(), ElementsAre(fromHex("1b a8 12 00"), Wire(255, "1b a8 13 fb")));
}

TEST(Inquiry, OnlyInfoIsDumpedAndOnlyNoCodePassesBesideIt) {
  Bench bench{inquiryReply().put8(3, kNoCode), inquiryReply().put8(3, kState), inquiryReply()};
  QTRXInquiryReply reply;
  // 2 names no way of asking and is refused before a reply is used: the next call still gets the
  // kNoCode one.
  EXPECT_EQ(bench.protocol.inquiry(InquiryWay(2), reply), INVALID_PARAMETER);
  EXPECT_EQ(bench.protocol.inquiry(InquiryWay::Command, reply), SUCCESS);
  EXPECT_EQ(bench.protocol.inquiry(InquiryWay::Command, reply), PROTOCOL_ERROR);
  EXPECT_THAT(bench.log.messages(), Not(Contains("INQUIRY: DUMP CAPABILITIES")));
  EXPECT_EQ(bench.protocol.inquiry(InquiryWay::Command, reply), SUCCESS);
  EXPECT_THAT(bench.log.messages(), Contains("INQUIRY: DUMP CAPABILITIES"));
}

// The first reply is good and sets the extended bit, so filling the record reply by reply would
// leave that flag set. The record may change only once both replies are accepted.
TEST(Capabilities, StayAsTheyWereWhenAnInquiryFails) {
  Job job;
  job.script({inquiryReply(kExtended), longReply(0xFF)});
  QTRXCapabilities capabilities;
  EXPECT_EQ(job.session.getCapabilities(&capabilities), NOT_SUPPORTED_BY_DEVICE);
  EXPECT_FALSE(capabilities.valid || capabilities.extendedInquirySupported);
}

TEST(Capabilities, AreReadFromBothReplies) {
  const QTRXCapabilities c = capabilitiesFrom({inquiryReply(0x15), extendedReply()});
  EXPECT_EQ(c.vendor.view(), "Kelvane");
  EXPECT_EQ(c.product.view(), "Model 7");
  // The first value is from the plain reply, the others from the extended one's lists. Lists are
  // translated, not copied: the feeder's 0x0040 for black and white is bit 6, which means 600 dpi
  // and becomes 0x80.
  EXPECT_THAT(
      (std::array{c.resolutions, c.fbColorResolutions, c.adfColorResolutions, c.fbGrayResolutions,
                  c.adfGrayResolutions, c.fbBwResolutions, c.adfBwResolutions}),
      ElementsAre(0x9F, 0x13, 0x10, 0x2, 0x4, 0x8, 0x80));
  using enum QTRXResolution;
  EXPECT_THAT((std::array{c.colorRotationThreshold, c.grayRotationThreshold, c.bwRotationThreshold,
                          c.defaultUiResolution}),
              ElementsAre(_300x300, _600x600, _1200x1200, _200x200));
  // Lengths come in 1/1200 inch and are split into whole inches and hundredths: 10200 is 8.50,
  // 14040 is 11.70 and 16800 is 14.00.
  EXPECT_THAT(
      (std::array{c.fbMaxWidth, c.adfMaxWidth, c.fbMaxLength, c.adfMaxLength}),
      ElementsAre(QTRXInches{8, 50}, QTRXInches{8, 50}, QTRXInches{11, 70}, QTRXInches{14, 0}));
  EXPECT_THAT((std::array{c.brightness, c.contrast, c.sharpness, c.backgroundRemoval}),
              ElementsAre(110, 120, 5, 50));
  EXPECT_EQ(c.imageModes, 0xF);
  EXPECT_EQ(c.rotationSupport, QTRXRotationSupport::MIXED_ROTATION);
  EXPECT_EQ(c.encryptionMode, QTRXEncryptionMode::AES_256);
  EXPECT_EQ(c.accountingModes, 9u);
  EXPECT_TRUE(c.valid && c.paperInAdf && c.extendedInquirySupported && c.authenticationSupported &&
              c.extendedWindowSupported && c.startFromScannerSupported && c.anotherPageSupported &&
              c.fringeRemoval && c.extendedBrightness && c.sbscSupported);
  EXPECT_FALSE(c.encryptionSupported || c.timeoutProtocolSupported || c.pageCountSupported ||
               c.uprightOrientation);
}

TEST(Capabilities, OfTheSpecialModelHaveNoFeaturesAndTheUsualDefaults) {
  // 0x1F sets all five feature bits, yet none is taken over for this model. With the extended bit
  // dropped no second inquiry is made, so one reply is enough.
  const QTRXCapabilities c = capabilitiesFrom({inquiryReply(0x1F)}, {.specialModel = true});
  EXPECT_FALSE(c.extendedInquirySupported || c.encryptionSupported || c.authenticationSupported ||
               c.timeoutProtocolSupported || c.extendedWindowSupported);
  EXPECT_THAT((std::array{c.brightness, c.contrast, c.sharpness}), ElementsAre(100, 100, 4));
  EXPECT_EQ(c.encryptionMode, QTRXEncryptionMode::_AES_128);
}

TEST(Capabilities, TranslateEachWayOfWritingAResolution) {
  std::vector<uint32_t> byInquiryBit, byListBit, byCode;
  for (uint32_t i = 0; i < 21; ++i) {
    const uint32_t bit = 1 << i;
    // The plain reply keeps bits 0 to 15 at byte 36 and the higher ones in byte 55: i = 17 writes
    // 0 to the first and 2 to the second. The extended reply gets i both as a bit of a list and as
    // a code.
    const QTRXCapabilities c =
        capabilitiesFrom({inquiryReply(kExtended).put16(36, bit).put8(55, bit >> 16),
                          extendedReply().put16(27, bit).put8(43, i)});
    byInquiryBit.push_back(c.resolutions);
    if (i > 11) continue;
    byListBit.push_back(c.fbColorResolutions);
    byCode.push_back(uint32_t(c.defaultUiResolution));
  }
  EXPECT_THAT(byInquiryBit,
              ElementsAre(0x1, 0x4, 0, 0, 0x8, 0x10, 0x20, 0x40, 0x80, 0x400, 0x100, 0x800, 0x2,
                          0x200, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0));
  EXPECT_THAT(byListBit,
              ElementsAre(0x1, 0x2, 0x4, 0x8, 0x10, 0, 0x80, 0x800, 0x2000, 0x8000, 0, 0));
  // A code is the list's bit number plus one, with 0 for none: bit 4 and code 5 both give 0x10,
  // while bit 5 and code 6 both give nothing.
  EXPECT_THAT(byCode, ElementsAre(0, 0x1, 0x2, 0x4, 0x8, 0x10, 0, 0x80, 0x800, 0x2000, 0x8000, 0));
}

// Bytes 56 and 60 hold the feeder's and the flatbed's own maximum length. With both at 0, a source
// the device has gets the common 16800 / 1200 = 14 inches, and one it lacks stays at 0.
TEST(Capabilities, GiveEachSourceThatHasNoLengthTheCommonOne) {
  // The flatbed's source bit depends on its kind: 0 gives 0x01, 1 gives 0x02, 2 gives 0x04, and 3
  // takes the flatbed away, length included. Type 0x0C has the duplex bit without the feeder bit
  // 0x01 and still counts as having a feeder.
  const struct {
    uint8_t type, flatbedKind;
    uint16_t sources;
    uint8_t flatbedInches, feederInches;
  } cases[] = {
      {0x04, 0, 0x01, 14, 0}, {0x04, 2, 0x04, 14, 0},  {0x04, 3, 0x00, 0, 0},
      {0x01, 0, 0x08, 0, 14}, {0x0C, 1, 0x1A, 14, 14}, {0x10, 0, 0x28, 0, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const QTRXCapabilities record = capabilitiesFrom(
        {inquiryReply().put8(38, c.type).put8(54, c.flatbedKind).put32(56, 0).put32(60, 0)});
    EXPECT_EQ(record.docSources, c.sources);
    EXPECT_EQ(record.fbMaxLength.whole, c.flatbedInches);
    EXPECT_EQ(record.adfMaxLength.whole, c.feederInches);
    EXPECT_EQ(record.paperInAdf, c.feederInches != 0);
  }
}

TEST(Capabilities, AreTurnedForAnUprightDocumentIfSomebodyCanTurnIt) {
  // With 1 and 3 the page can be turned, so width and length change places: the flatbed's 8.50 by
  // 11.70 becomes 11.70 by 8.50. Source bit 0x04 is added too. With 0 and 4 the sizes stay,
  // although upright is still reported.
  for (const uint8_t rotation : {0, 1, 3, 4}) {
    const QTRXCapabilities c =
        capabilitiesFrom({inquiryReply(kExtended), extendedReply().put8(14, rotation).put8(15, 1)});
    const bool turned = rotation == 1 || rotation == 3;
    EXPECT_TRUE(c.uprightOrientation);
    EXPECT_EQ(c.docSources, turned ? 0x0D : 0x09);
    EXPECT_EQ(c.fbMaxWidth.whole, turned ? 11 : 8);
    EXPECT_EQ(c.adfMaxLength.whole, turned ? 8 : 14);
  }
}

TEST(Capabilities, SplitTheTextWithinItsField) {
  // The field has 32 bytes and need not end in a zero. The first blank parts vendor from product,
  // and a zero ends the text, so the last row has no product. That row gives its length because a
  // plain literal would end at the zero.
  const struct {
    std::string field, vendor, product;
  } cases[] = {
      {std::string(32, 'v'), std::string(32, 'v'), ""},
      {"v " + std::string(30, 'p'), "v", std::string(30, 'p')},
      {std::string(32, ' '), "", ""},
      {std::string("v\0 p", 4), "v", ""},
  };
  for (const auto& c : cases) {
    const QTRXCapabilities record = capabilitiesFrom({inquiryReply().put(4, bytesOf(c.field))});
    EXPECT_EQ(record.vendor.view(), c.vendor);
    EXPECT_EQ(record.product.view(), c.product);
  }
}

// ElementsAre takes the whole log in order, so a single added WARNING or ERROR line fails this
// too.
TEST(InquiryDump, OfASoundDeviceHasNoComplaint) {
  EXPECT_THAT(
      dumpOf(inquiryReply(0x09), CheckAndDumpInquiryResponse),
      ElementsAre(
          "INQUIRY: DUMP CAPABILITIES", "    Vendor ID = Kelvane", "    Product ID = Model 7",
          "    Supported resolutions = [ _75x75 _150x150 _200x200 _300x300 _600x600 _100x100 ]",
          "    Scanner Type = [ SHEET_LINE FLATBED START_FROM_SCANNER ]",
          "    Image Composition = [ LINEART HALF_TONE GRAY8 RGB24 ]", "    Color Sequence = RGB",
          "    Color Structure = PIXEL",
          "    Supported compressions = [ NO_COMPRESS JBIG JPEG_LOSSY ]",
          "    Band Structure = RASTER", "    CCD mode = COLOR", "    Doc status = LOADED",
          "    Max width = 10200", "    Max length = 16800", "    Max ADF length = 16800",
          "    Max Flatbed length = 14040", "    Firmware version 2.7", "    Job Timeout = 30",
          "    Waiting Timeout = 60", "    Additionals     = [ EXTENDED_INQUIRY TIMEOUT ]"));
  EXPECT_THAT(
      dumpOf(extendedReply(), CheckAndDumpExtendedInquiryResponse),
      ElementsAre(
          "EXTENDED INQUIRY DUMP", "    Brightness = 110", "    Contrast = 120",
          "    Blur/Sharpness = 5", "    Background removal = 50", "    Fringe Removal = 1",
          "    Support Rotation = MIXED_ROTATION", "    Mixed Rotation Threshold = _300x300",
          "    Current Orientation = SIDEWAYS", "    Flatbed Resolutions = 75x75, 100x100, 300x300",
          "    ADF Resolutions = 300x300", "    Encryption mode = AES_256",
          "    Accounting modes = ACCOUNTING PINCODE_PASSWORD", "    Support AnotherPage  = 1",
          "    FB Color Resolution    = 75x75, 100x100, 300x300",
          "    ADF Color Resolution   = 300x300", "    Color Mixed Rotation Th  = _300x300",
          "    FB Gray Resolution     = 100x100", "    ADF Gray Resolution    = 150x150",
          "    Gray Mixed Rotation Th = _600x600", "    FB BW Resolution       = 200x200",
          "    ADF BW Resolution      = 600x600", "    BW Mixed Rotation Th   = _1200x1200",
          "    Default UI resolution  = _200x200", "    SBSC mode support      = Yes"));
}

TEST(InquiryDump, ComplainsAboutEachOddField) {
  // Each row spoils just enough for a single complaint. Letter needs 8.5 x 1200 = 10200, so 10199
  // is one too few. Where byte 14 becomes 4, the threshold in byte 31 is cleared as well, since a
  // threshold without mixed rotation is a complaint of its own.
  const struct {
    Bytes reply;
    const char* complaint;
  } cases[] = {
      {inquiryReply().put8(4, ' '), "ERROR: INQUIRY wrong Vendor ID (not specified)"},
      {inquiryReply().put16(36, 0x20), "WARNING: INQUIRY suspicious Supported Resolutions (75, "},
      {inquiryReply().put8(38, 0x0C), "suspicious Scanner Type (Duplex but not ADF)"},
      {inquiryReply().put8(39, 0x23), "(Gray8 or Rgb24 is not supported)"},
      {inquiryReply().put8(39, 0x29), "(Halftone is not supported)"},
      {inquiryReply().put8(48, 5), "suspicious Color Sequence (not R-G-B)"},
      {inquiryReply().put8(48, 6), "wrong Color Sequence (0x6)"},
      {inquiryReply().put8(50, 0x80), "wrong Compression Type (0x80)"},
      {inquiryReply().put8(50, 0x40), "Uncompressed is not supported"},
      {inquiryReply().put8(52, 0xA), "wrong CCD Mode (0xA)"},
      {inquiryReply().put8(38, 4).put8(53, 1), "(Not Loaded for Flatbed scanner)"},
      {inquiryReply().put32(40, 10199), "(Letter does not fit: 10199 bu)"},
      {inquiryReply().put8(38, 4).put32(44, 14000), "Window Length (A4 does not fit: 14000 bu)"},
      {inquiryReply().put32(44, 16000).put32(56, 0), "(Legal does not fit ADF: 16000 bu)"},
      {inquiryReply().put32(56, 16801), "ADF Length (greater then Max Window Length: 16801 > "},
      {inquiryReply().put32(60, 14030), "Flatbed Length (A4 does not fit: 14030 bu)"},
      {extendedReply().put8(11, 9), "ERROR: EXTENDED INQUIRY wrong blur/sharpness: 9"},
      {extendedReply().put8(31, 6), "ERROR: EXTENDED INQUIRY wrong Mixed Rotation"},
      {extendedReply().put8(14, 1), "WARNING: EXTENDED INQUIRY wrong Mixed Rotation"},
      {extendedReply().put(14, "04 01").put8(31, 0), "wrong current orientation!"},
      {extendedReply().put8(17, 2), "unknown encryption mode!"},
  };
  for (const auto& c : cases) {
    // 70 bytes is the size of a plain inquiry reply; rows of another size are extended ones.
    auto lines = c.reply.size() == 70 ? dumpOf(c.reply, CheckAndDumpInquiryResponse)
                                      : dumpOf(c.reply, CheckAndDumpExtendedInquiryResponse);
    std::erase_if(lines, [](const auto& line) {
      return !line.starts_with("ERROR") && !line.starts_with("WARNING");
    });
    EXPECT_THAT(lines, ElementsAre(HasSubstr(c.complaint)));
  }
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK::Inner
