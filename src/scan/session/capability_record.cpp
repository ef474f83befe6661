/*
 * Builds the device's capability record from the raw fields of the two inquiry replies.
 * capabilitiesOf passes one local record through a series of helpers and returns it by value.
 * Small tables turn the device's bits into the record's own. The order of the helpers matters:
 * fillRotation alters the sizes and sources that fillSources has set, so it has to run later.
 */
#include "scan/session/capability_record.h"

#include <utility>

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using Inquiry = QTRXInquiryReply;
using Extended = QTRXExtendedInquiryReply;
using Record = QTRXCapabilities;

struct BitMeaning {
  uint8_t wire;
  uint16_t record;
};
constexpr BitMeaning kImageModes[] = {
    {Inquiry::kLineart, Record::bitOf(QTRXImageMode::LINEART)},
    {Inquiry::kHalftone, Record::bitOf(QTRXImageMode::HALF_TONE)},
    {Inquiry::kGray8, Record::bitOf(QTRXImageMode::GRAY)},
    {Inquiry::kRgb24, Record::bitOf(QTRXImageMode::RGB)},
};
// Both duplex rows also carry kFeeder, so a device that sets kDuplexSide without kSheetFed still
// counts as having a feeder.
constexpr BitMeaning kFeeders[] = {
    {Inquiry::kSheetFed, Record::kFeeder},
    {Inquiry::kDuplexPath, Record::kFeeder | Record::kDuplexShortEdge},
    {Inquiry::kDuplexSide, Record::kFeeder | Record::kDuplexLongEdge},
};

// ORs together the rows that match: kDuplexPath and kDuplexSide together give kFeeder with both
// duplex bits. Wire bits without a row are dropped, and no match gives 0.
uint16_t translate(uint8_t wire, std::span<const BitMeaning> meanings) {
  uint16_t bits = 0;
  for (const BitMeaning& meaning : meanings) {
    if ((wire & meaning.wire) != 0) bits |= meaning.record;
  }
  return bits;
}

// Takes the first five flags from `features` and the last two from the scanner type, so a
// `features` of 0 turns off the five and leaves the other two as reported.
void fillFeatures(Record& record, uint8_t features, uint8_t type) {
  record.extendedInquirySupported = (features & Inquiry::kExtendedInquiry) != 0;
  record.encryptionSupported = (features & Inquiry::kEncryption) != 0;
  record.authenticationSupported = (features & Inquiry::kAuthentication) != 0;
  record.timeoutProtocolSupported = (features & Inquiry::kTimeoutProtocol) != 0;
  record.extendedWindowSupported = (features & Inquiry::kExtendedWindow) != 0;
  record.startFromScannerSupported = (type & Inquiry::kStartFromScanner) != 0;
  record.pageCountSupported = (type & Inquiry::kPageCount) != 0;
}

void fillSources(Record& record, const Inquiry& inquiry) {
  const uint8_t type = inquiry.get(Inquiry::kScannerType);
  const uint8_t kind = inquiry.get(Inquiry::kFlatbedKind);
  record.docSources = translate(type, kFeeders);
  // Read before the flatbed bit is merged in; afterwards a nonzero docSources would no longer mean
  // a feeder.
  const bool hasFeeder = record.docSources != 0;
  // The range check on kind also bounds the shift below, where kind 0 sets kFirstFlatbedKind
  // itself and each step up moves one bit higher. A kind out of range counts as no flatbed.
  const bool hasFlatbed = (type & Inquiry::kFlatbed) != 0 && kind < Inquiry::kFlatbedKinds;
  if (hasFlatbed) record.docSources |= Record::kFirstFlatbedKind << kind;
  record.paperInAdf = hasFeeder && inquiry.get(Inquiry::kDocStatus) == Inquiry::kLoaded;

  // A source that is present but reports a length of 0 gets the general kMaxLength; an absent one
  // keeps the value of its own field, 0 included.
  const auto lengthOf = [&](bool present, Field<uint32_t> own) {
    return QTRXInches::fromUnits(
        inquiry.get(present && inquiry.get(own) == 0 ? Inquiry::kMaxLength : own));
  };
  record.fbMaxWidth = record.adfMaxWidth = QTRXInches::fromUnits(inquiry.get(Inquiry::kMaxWidth));
  record.fbMaxLength = lengthOf(hasFlatbed, Inquiry::kMaxFlatbedLength);
  record.adfMaxLength = lengthOf(hasFeeder, Inquiry::kMaxAdfLength);
}

void fillRotation(Record& record, const Extended& extended) {
  record.rotationSupport = extended.rotationSupport();
  record.colorRotationThreshold = extended.resolution(Extended::kColorThreshold);
  record.grayRotationThreshold = extended.resolution(Extended::kGrayThreshold);
  record.bwRotationThreshold = extended.resolution(Extended::kBwThreshold);
  record.uprightOrientation = extended.orientation() == QTRXOrientation::UPRIGHT;
  // Turns the sizes by a quarter: 10200 by 16800 units becomes 16800 by 10200. calculateScanArea
  // swaps them once more when the scan's orientation differs from uprightOrientation.
  if (record.uprightOrientation && record.rotationSupport != QTRXRotationSupport::NOT_SUPPORTED) {
    std::swap(record.fbMaxWidth, record.fbMaxLength);
    std::swap(record.adfMaxWidth, record.adfMaxLength);
    record.docSources |= Record::kUprightFlatbed;
  }
}

void fillResolutionLists(Record& record, const Extended& extended) {
  record.fbColorResolutions = extended.resolutionList(Extended::kFbColorList);
  record.adfColorResolutions = extended.resolutionList(Extended::kAdfColorList);
  record.fbGrayResolutions = extended.resolutionList(Extended::kFbGrayList);
  record.adfGrayResolutions = extended.resolutionList(Extended::kAdfGrayList);
  record.fbBwResolutions = extended.resolutionList(Extended::kFbBwList);
  record.adfBwResolutions = extended.resolutionList(Extended::kAdfBwList);
  record.defaultUiResolution = extended.resolution(Extended::kDefaultUiResolution);
}

void fillSettings(Record& record, const Extended& extended) {
  record.brightness = extended.get(Extended::kBrightness);
  record.contrast = extended.get(Extended::kContrast);
  record.sharpness = extended.get(Extended::kSharpness);
  record.fringeRemoval = extended.get(Extended::kFringeRemoval) != 0;
  record.backgroundRemoval = extended.get(Extended::kBackgroundRemoval);
  record.extendedBrightness = extended.get(Extended::kExtendedBrightness) != 0;
  record.encryptionMode = extended.encryptionMode();
  record.accountingModes = extended.accountingModes();
  record.anotherPageSupported = extended.supportsAnotherPage();
  record.sbscSupported = extended.get(Extended::kSbscMode) != 0;
}

}  // namespace

// When the extended inquiry was skipped, the session passes a default-constructed `extended`, and
// the helpers then read its initial contents instead of device data.
QTRXCapabilities capabilitiesOf(const QTRXInquiryReply& inquiry,
                                const QTRXExtendedInquiryReply& extended, uint8_t features) {
  Record record;
  record.vendor = inquiry.vendor().c_str();
  record.product = inquiry.product().c_str();
  record.resolutions = inquiry.resolutions();
  record.imageModes = translate(inquiry.get(Inquiry::kComposition), kImageModes);
  fillFeatures(record, features, inquiry.get(Inquiry::kScannerType));
  fillSources(record, inquiry);
  fillRotation(record, extended);
  fillResolutionLists(record, extended);
  fillSettings(record, extended);
  record.valid = true;
  return record;
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
