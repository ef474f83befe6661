#include "scan/protocol/inquiry.h"

#include <algorithm>

#include "scan/capabilities.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using enum QTRXResolution;

// INQUIRY. The reply has no scanner state.
constexpr QTRXReply::Shape kInquiryShape = {70, QTRXReply::kShort.headerSize};
constexpr size_t kTextAt = 4;
constexpr size_t kTextSize = 32;
constexpr Field<uint16_t> kLowResolutionBits{36};
constexpr Field<uint8_t> kHighResolutionBits{55};
constexpr uint32_t kResolutionBitsInUse = 0xFFFFF;

// EXTENDED INQUIRY
constexpr Field<uint8_t> kRotationSupport{14};
constexpr Field<uint8_t> kOrientation{15};
constexpr Field<uint8_t> kEncryptionMode{17};
constexpr Field<uint8_t> kAccountingModes{18};
constexpr uint8_t kAccountingModesInUse = 0x0F;
constexpr Field<uint8_t> kAnotherPage{32};

// Three ways to write resolutions: the first two by bit, from the lowest on; the third by code.
constexpr QTRXResolution kInquiryBits[] = {
    _75x75,     _150x150,   UNDEFINED,  UNDEFINED,  _200x200,   _300x300,   _300x600,
    _600x300,   _600x600,   _1200x600,  _600x1200,  _1200x1200, _100x100,   _600x2400,
    _1200x2400, _2400x2400, _2400x4800, _4800x4800, _4800x9600, _9600x9600,
};
constexpr QTRXResolution kListBits[] = {
    _75x75,    _100x100, _150x150,   _200x200,   _300x300,
    UNDEFINED, _600x600, _1200x1200, _2400x2400, _4800x4800,
};
constexpr QTRXResolution kResolutionCodes[] = {
    UNDEFINED, _75x75,   _100x100,   _150x150,   _200x200,   _300x300,
    UNDEFINED, _600x600, _1200x1200, _2400x2400, _4800x4800,
};

constexpr QTRXEncryptionMode kEncryptionCodes[] = {QTRXEncryptionMode::_AES_128,
                                                   QTRXEncryptionMode::AES_256};

QTRXResolutionSet translate(uint32_t bits, std::span<const QTRXResolution> meanings) {
  QTRXResolutionSet set = 0;
  for (size_t bit = 0; bit < meanings.size(); ++bit) {
    if ((bits >> bit & 1) != 0) set |= uint32_t(meanings[bit]);
  }
  return set;
}

// The device need not end it with a zero.
std::string textOf(const QTRXInquiryReply& reply) {
  const auto field = reply.bytes().subspan(kTextAt, kTextSize);
  return {field.begin(), std::ranges::find(field, 0)};
}

}  // namespace

QTRXInquiryReply::QTRXInquiryReply() : QTRXReply(kInquiryShape) {}

std::string QTRXInquiryReply::vendor() const {
  const std::string text = textOf(*this);
  return text.substr(0, text.find(' '));
}

std::string QTRXInquiryReply::product() const {
  const std::string text = textOf(*this);
  return text.substr(std::min(text.find_first_not_of(' ', text.find(' ')), text.size()));
}

uint32_t QTRXInquiryReply::resolutionBits() const {
  return (uint32_t{get(kHighResolutionBits)} << 16 | get(kLowResolutionBits)) &
         kResolutionBitsInUse;
}

QTRXResolutionSet QTRXInquiryReply::resolutions() const {
  return translate(resolutionBits(), kInquiryBits);
}

bool QTRXInquiryReply::supports(QTRXCompression compression) const {
  return (get(kCompressions) >> uint32_t(compression) & 1) != 0;
}

QTRXExtendedInquiryReply::QTRXExtendedInquiryReply() : QTRXReply(kLong) {
  const QTRXCapabilities defaults;
  set(kBrightness, defaults.brightness);
  set(kContrast, defaults.contrast);
  set(kSharpness, defaults.sharpness);
}

QTRXResolutionSet QTRXExtendedInquiryReply::resolutionList(Field<uint16_t> list) const {
  return translate(get(list), kListBits);
}

QTRXResolution QTRXExtendedInquiryReply::resolution(Field<uint8_t> code) const {
  return get(code) < std::size(kResolutionCodes) ? kResolutionCodes[get(code)] : UNDEFINED;
}

QTRXRotationSupport QTRXExtendedInquiryReply::rotationSupport() const {
  const auto support = QTRXRotationSupport(get(kRotationSupport));
  return support <= QTRXRotationSupport::MIXED_ROTATION ? support
                                                        : QTRXRotationSupport::NOT_SUPPORTED;
}

QTRXOrientation QTRXExtendedInquiryReply::orientation() const {
  const auto stated = QTRXOrientation(get(kOrientation));
  return stated == QTRXOrientation::UPRIGHT ? stated : QTRXOrientation::SIDEWAYS;
}

QTRXEncryptionMode QTRXExtendedInquiryReply::encryptionMode() const {
  const uint8_t code = get(kEncryptionMode);
  return code < std::size(kEncryptionCodes) ? kEncryptionCodes[code] : QTRXEncryptionMode::UNKNOWN;
}

uint32_t QTRXExtendedInquiryReply::accountingModes() const {
  return get(kAccountingModes) & kAccountingModesInUse;
}

bool QTRXExtendedInquiryReply::supportsAnotherPage() const { return get(kAnotherPage) == 1; }

}  // namespace KelvaneFramework::QTRXSDK::Inner
