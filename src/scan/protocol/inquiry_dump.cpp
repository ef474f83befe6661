#include "scan/protocol/inquiry_dump.h"

#include "scan/log.h"
#include "scan/names.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using Inquiry = QTRXInquiryReply;
using Extended = QTRXExtendedInquiryReply;

// The pairs that are not square are named the other way round than the flags that they become.
constexpr const char* kResolutionBits[] = {
    "_75x75",     "_150x150",   "_98x203",    "_196x203",   "_200x200",   "_300x300",  "_600x300",
    "_300x600",   "_600x600",   "_600x1200",  "_1200x600",  "_1200x1200", "_100x100",  "_2400x600",
    "_2400x1200", "_2400x2400", "_4800x2400", "_4800x4800", "_9600x4800", "_9600x9600"};
constexpr const char* kTypeBits[] = {"SHEET_SHUTTLE",      "SHEET_LINE",  "FLATBED",
                                     "DUPLEX_PATH",        "DUPLEX_SIDE", "RESERVED_SCANNER_TYPE",
                                     "START_FROM_SCANNER", "PAGE_COUNT"};
constexpr const char* kCompositionBits[] = {"LINEART", "HALF_TONE", "GRAY16",  "GRAY8",
                                            "RGB12",   "RGB24",     "COLOR256"};
constexpr const char* kCompressionBits[] = {"NO_COMPRESS",   "MH",        "MR", "MMR", "JBIG",
                                            "JPEG_LOSSLESS", "JPEG_LOSSY"};
constexpr const char* kAdditionalBits[] = {"EXTENDED_INQUIRY", "ENCRYPTION", "AUTHENTICATION",
                                           "TIMEOUT", "EXTENDED_SET_WND_PARAMS"};
constexpr const char* kColorSequences[] = {"RGB", "RBG", "GBR", "GRB", "BRG", "BGR"};
constexpr const char* kColorStructures[] = {"PIXEL", "LINE"};
constexpr const char* kBandStructures[] = {"RASTER", "DERASTER"};
constexpr const char* kCcdModes[] = {"COLOR", "MONO"};
constexpr const char* kDocStatuses[] = {"", "NOT_LOADED", "LOADED"};

constexpr uint32_t kUsualResolutionBits = 0x1133;
constexpr uint8_t kNamedBits = 0x7F;  // of the compositions and of the compressions

// In units of 1/1200 inch.
constexpr uint32_t kLetterWidth = 10200;
constexpr uint32_t kA4Length = 14031;
constexpr uint32_t kLegalLength = 16800;

constexpr uint32_t kLargestBrightness = 200;
constexpr uint32_t kLargestContrast = 200;
constexpr uint32_t kLargestSharpness = 8;
constexpr uint32_t kLargestBackgroundRemoval = 100;

bool hasAll(uint32_t bits, uint32_t wanted) { return (bits & wanted) == wanted; }

bool isFlatbedOnly(const Inquiry& reply) {
  return reply.get(Inquiry::kScannerType) == Inquiry::kFlatbed;
}

void wrongValue(const char* field, uint32_t value) {
  KF_SCAN_LOG(Trace, "ERROR: INQUIRY wrong %ts (0x%X)", field, value);
}

void suspect(const char* finding) {
  KF_SCAN_LOG(Trace, "WARNING: INQUIRY suspicious %ts", finding);
}

void dumpBits(const char* field, uint32_t bits, std::span<const char* const> names) {
  KF_SCAN_LOG(Trace, "    %ts = [ %ts]", field, namesOfBits(bits, names).c_str());
}

void dumpChoice(const char* field, const char* fieldInComplaint, uint32_t value,
                std::span<const char* const> names) {
  if (value >= names.size()) return wrongValue(fieldInComplaint, value);
  KF_SCAN_LOG(Trace, "    %ts = %ts", field, names[value]);
}

void dumpId(const char* field, const std::string& id) {
  if (id.empty()) {
    KF_SCAN_LOG(Trace, "ERROR: INQUIRY wrong %ts (not specified)", field);
  } else {
    KF_SCAN_LOG(Trace, "    %ts = %s", field, id.c_str());
  }
}

void dumpResolutions(uint32_t bits) {
  if (bits == 0) wrongValue("Supported Resolutions", bits);
  dumpBits("Supported resolutions", bits, kResolutionBits);
  if (!hasAll(bits, kUsualResolutionBits)) {
    suspect("Supported Resolutions (75, 100, 150, 200, 300 or 600 is not supported)");
  }
}

void dumpScannerType(uint8_t type) {
  if (type == 0) wrongValue("Scanner Type", type);
  dumpBits("Scanner Type", type, kTypeBits);
  if ((type & (Inquiry::kDuplexPath | Inquiry::kDuplexSide)) != 0 &&
      (type & Inquiry::kSheetFed) == 0) {
    suspect("Scanner Type (Duplex but not ADF)");
  }
}

void dumpComposition(uint8_t bits) {
  if ((bits & kNamedBits) == 0) wrongValue("Image Composition", bits);
  dumpBits("Image Composition", bits, kCompositionBits);
  if (!hasAll(bits, Inquiry::kGray8 | Inquiry::kRgb24)) {
    KF_SCAN_LOG(Trace, "ERROR: INQUIRY wrong Image Composition (Gray8 or Rgb24 is not supported)");
  }
  const int bilevel = bits & (Inquiry::kLineart | Inquiry::kHalftone);
  if (bilevel == Inquiry::kHalftone) suspect("Image Composition (Lineart is not supported)");
  if (bilevel == Inquiry::kLineart) suspect("Image Composition (Halftone is not supported)");
}

void dumpColorSequence(uint8_t sequence) {
  dumpChoice("Color Sequence", "Color Sequence", sequence, kColorSequences);
  if (sequence != 0 && sequence < std::size(kColorSequences)) suspect("Color Sequence (not R-G-B)");
}

void dumpCompressions(const Inquiry& reply) {
  const uint8_t bits = reply.get(Inquiry::kCompressions);
  if ((bits & kNamedBits) == 0) return wrongValue("Compression Type", bits);
  dumpBits("Supported compressions", bits, kCompressionBits);
  if (!reply.supports(QTRXCompression::NO_COMPRESS)) {
    KF_SCAN_LOG(Trace, "WARNING: INQUIRY Uncompressed is not supported");
  }
}

void dumpDocStatus(const Inquiry& reply) {
  const uint8_t status = reply.get(Inquiry::kDocStatus);
  if (isFlatbedOnly(reply) && status == Inquiry::kNotLoaded) {
    return suspect("Document Status (Not Loaded for Flatbed scanner)");
  }
  KF_SCAN_LOG(Trace, "    Doc status = %ts", nameOf(status, kDocStatuses));
}

void checkA4Fits(const char* field, uint32_t length) {
  if (length < kA4Length) {
    KF_SCAN_LOG(Trace, "ERROR: INQUIRY wrong Max %ts Length (A4 does not fit: %d bu)", field,
                length);
  }
}

void dumpSourceLength(const char* source, uint32_t length, uint32_t maxLength) {
  KF_SCAN_LOG(Trace, "    Max %ts length = %u", source, length);
  if (length > maxLength) {
    KF_SCAN_LOG(Trace,
                "ERROR: INQUIRY wrong Max %ts Length (greater then Max Window Length: %d > %d)",
                source, length, maxLength);
  }
}

void dumpSizes(const Inquiry& reply) {
  const uint32_t width = reply.get(Inquiry::kMaxWidth);
  KF_SCAN_LOG(Trace, "    Max width = %u", width);
  if (width < kLetterWidth) {
    KF_SCAN_LOG(Trace, "ERROR: INQUIRY wrong Max Window Width (Letter does not fit: %d bu)", width);
  }

  const uint32_t length = reply.get(Inquiry::kMaxLength);
  KF_SCAN_LOG(Trace, "    Max length = %u", length);
  if (isFlatbedOnly(reply)) return checkA4Fits("Window", length);
  if (length < kLegalLength) {
    KF_SCAN_LOG(Trace,
                "WARNING: INQUIRY suspicious Max Window Length (Legal does not fit ADF: %d bu)",
                length);
  }
  dumpSourceLength("ADF", reply.get(Inquiry::kMaxAdfLength), length);
  dumpSourceLength("Flatbed", reply.get(Inquiry::kMaxFlatbedLength), length);
  checkA4Fits("Flatbed", reply.get(Inquiry::kMaxFlatbedLength));
}

void dumpText(const char* field, const char* text) {
  KF_SCAN_LOG(Info, "    %ts = %ts", field, text);
}

void dumpList(const Extended& reply, const char* field, Field<uint16_t> list) {
  dumpText(field, resolutionSetToText(reply.resolutionList(list)).c_str());
}

void dumpResolution(const Extended& reply, const char* field, Field<uint8_t> code) {
  dumpText(field, QTRXResolutionToText(reply.resolution(code)));
}

void dumpLevel(const char* field, const char* fieldInComplaint, uint32_t level, uint32_t largest) {
  KF_SCAN_LOG(Info, "    %ts = %u", field, level);
  if (level > largest) {
    KF_SCAN_LOG(Warn, "ERROR: EXTENDED INQUIRY wrong %ts: %d", fieldInComplaint, level);
  }
}

void dumpImageDefaults(const Extended& reply) {
  dumpLevel("Brightness", "brightness", reply.get(Extended::kBrightness), kLargestBrightness);
  dumpLevel("Contrast", "contrast", reply.get(Extended::kContrast), kLargestContrast);
  dumpLevel("Blur/Sharpness", "blur/sharpness", reply.get(Extended::kSharpness), kLargestSharpness);
  dumpLevel("Background removal", "background removal", reply.get(Extended::kBackgroundRemoval),
            kLargestBackgroundRemoval);
  dumpText("Fringe Removal", reply.get(Extended::kFringeRemoval) != 0 ? "1" : "0");
}

void dumpRotation(const Extended& reply) {
  const QTRXRotationSupport support = reply.rotationSupport();
  dumpText("Support Rotation", toText(support));
  dumpResolution(reply, "Mixed Rotation Threshold", Extended::kColorThreshold);
  const bool mixed = support == QTRXRotationSupport::MIXED_ROTATION;
  const bool hasThreshold =
      reply.resolution(Extended::kColorThreshold) != QTRXResolution::UNDEFINED;
  if (mixed != hasThreshold) {
    KF_SCAN_LOG(Warn, "%ts: EXTENDED INQUIRY wrong Mixed Rotation Threshold value!",
                mixed ? "ERROR" : "WARNING");
  }

  dumpText("Current Orientation", toText(reply.orientation()));
  if (support == QTRXRotationSupport::NOT_SUPPORTED &&
      reply.orientation() == QTRXOrientation::UPRIGHT) {
    KF_SCAN_LOG(Warn, "ERROR: EXTENDED INQUIRY wrong current orientation!");
  }
}

void dumpResolutionsByMode(const Extended& reply) {
  dumpList(reply, "FB Color Resolution   ", Extended::kFbColorList);
  dumpList(reply, "ADF Color Resolution  ", Extended::kAdfColorList);
  dumpResolution(reply, "Color Mixed Rotation Th ", Extended::kColorThreshold);
  dumpList(reply, "FB Gray Resolution    ", Extended::kFbGrayList);
  dumpList(reply, "ADF Gray Resolution   ", Extended::kAdfGrayList);
  dumpResolution(reply, "Gray Mixed Rotation Th", Extended::kGrayThreshold);
  dumpList(reply, "FB BW Resolution      ", Extended::kFbBwList);
  dumpList(reply, "ADF BW Resolution     ", Extended::kAdfBwList);
  dumpResolution(reply, "BW Mixed Rotation Th  ", Extended::kBwThreshold);
  dumpResolution(reply, "Default UI resolution ", Extended::kDefaultUiResolution);
}

}  // namespace

void CheckAndDumpInquiryResponse(const QTRXInquiryReply& reply) {
  KF_SCAN_LOG(Trace, "INQUIRY: DUMP CAPABILITIES");
  dumpId("Vendor ID", reply.vendor());
  dumpId("Product ID", reply.product());
  dumpResolutions(reply.resolutionBits());
  dumpScannerType(reply.get(Inquiry::kScannerType));
  dumpComposition(reply.get(Inquiry::kComposition));
  dumpColorSequence(reply.get(Inquiry::kColorSequence));
  dumpChoice("Color Structure", "Color Structure", reply.get(Inquiry::kColorStructure),
             kColorStructures);
  dumpCompressions(reply);
  dumpChoice("Band Structure", "Band Structure", reply.get(Inquiry::kBandStructure),
             kBandStructures);
  dumpChoice("CCD mode", "CCD Mode", reply.get(Inquiry::kCcdMode), kCcdModes);
  dumpDocStatus(reply);
  dumpSizes(reply);
  KF_SCAN_LOG(Trace, "    Firmware version %u.%u", reply.get(Inquiry::kFirmwareMajor),
              reply.get(Inquiry::kFirmwareMinor));
  KF_SCAN_LOG(Trace, "    Job Timeout = %u", reply.get(Inquiry::kJobTimeout));
  KF_SCAN_LOG(Trace, "    Waiting Timeout = %u", reply.get(Inquiry::kWaitingTimeout));
  dumpBits("Additionals    ", reply.get(Inquiry::kAdditionals), kAdditionalBits);
}

void CheckAndDumpExtendedInquiryResponse(const QTRXExtendedInquiryReply& reply) {
  KF_SCAN_LOG(Info, "EXTENDED INQUIRY DUMP");
  dumpImageDefaults(reply);
  dumpRotation(reply);
  dumpList(reply, "Flatbed Resolutions", Extended::kFbColorList);
  dumpList(reply, "ADF Resolutions", Extended::kAdfColorList);
  dumpText("Encryption mode", toText(reply.encryptionMode()));
  if (reply.encryptionMode() == QTRXEncryptionMode::UNKNOWN) {
    KF_SCAN_LOG(Warn, "ERROR: EXTENDED INQUIRY unknown encryption mode!");
  }
  dumpText("Accounting modes", accountingModesToText(reply.accountingModes()).c_str());
  dumpText("Support AnotherPage ", reply.supportsAnotherPage() ? "1" : "0");
  dumpResolutionsByMode(reply);
  dumpText("SBSC mode support     ", reply.get(Extended::kSbscMode) != 0 ? "Yes" : "No");
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
