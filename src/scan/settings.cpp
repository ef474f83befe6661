/*
 * Turns scan settings into log names by using an enumerator's value as the index into a table of
 * names. The toText overloads hand their table to nameOf, while accountingModesToText reads its
 * argument as a set of bits. A table must keep the order of its enumerators in the header, or
 * values get each other's names.
 */
#include "scan/settings.h"

#include "scan/names.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

constexpr const char* kImageModes[] = {"LINEART", "HALF_TONE", "GRAY", "RGB"};
constexpr const char* kDocSources[] = {"FLATBED", "ADF", "DUPLEX_SHORT_EDGE", "DUPLEX_LONG_EDGE",
                                       "AUTO"};
constexpr const char* kIntents[] = {"DISABLED", "PERCEPTUAL", "SATURATION", "_RELATIVE"};
constexpr const char* kFwImageModes[] = {"DISABLED", "PHOTO", "TEXT", "MIXED"};
constexpr const char* kLevels[] = {"DARKEST", "DARKER", "NORMAL", "LIGHTEN", "LIGHTEST"};
constexpr const char* kExtendedLevels[] = {
    "EXT_DARK_5",  "EXT_DARK_4",  "EXT_DARK_3",  "EXT_DARK_2",  "EXT_DARK_1", "EXT_NORMAL",
    "EXT_LIGHT_1", "EXT_LIGHT_2", "EXT_LIGHT_3", "EXT_LIGHT_4", "EXT_LIGHT_5"};
constexpr const char* kCompressions[] = {"NO_COMPRESS",   "MH",         "MR",         "MMR", "JBIG",
                                         "JPEG_LOSSLESS", "JPEG_LOSSY", "UNSUPPORTED"};
// AsReported, value 2, has no entry and lies past the end of this table.
constexpr const char* kOrientations[] = {"SIDEWAYS", "UPRIGHT"};
constexpr const char* kRawModes[] = {"OFF", "RAW_DATA"};
constexpr const char* kRotations[] = {"NOT_SUPPORTED", "DEVICE_ROTATION", "HOST_ROTATION",
                                      "MIXED_ROTATION"};
constexpr const char* kEncryptionModes[] = {"UNKNOWN", "_AES_128", "AES_256"};
// The position is a bit number here: PINCODE_PASSWORD is 0x8, bit 3, and stands at index 3.
constexpr const char* kAccountingModes[] = {"ACCOUNTING", "ID_ONLY", "UP_TOKEN",
                                            "PINCODE_PASSWORD"};

}  // namespace

const char* toText(QTRXImageMode mode) { return nameOf(mode, kImageModes); }
const char* toText(QTRXDocSource source) { return nameOf(source, kDocSources); }
const char* toText(QTRXCmsIntent intent) { return nameOf(intent, kIntents); }
const char* toText(QTRXFwImageMode mode) { return nameOf(mode, kFwImageModes); }
const char* toText(QTRXOrientation orientation) { return nameOf(orientation, kOrientations); }
const char* toText(QTRXRawMode mode) { return nameOf(mode, kRawModes); }
const char* toText(QTRXRotationSupport support) { return nameOf(support, kRotations); }
const char* toText(QTRXEncryptionMode mode) { return nameOf(mode, kEncryptionModes); }

const char* toText(QTRXBrightness level) {
  // The numbering jumps from LIGHTEST at 4 to EXT_DARK_5 at 16, so 5 to 15 come here too and lie
  // past the end of the five names.
  if (level < QTRXBrightness::EXT_DARK_5) return nameOf(level, kLevels);
  // The check above keeps this unsigned subtraction from wrapping. EXT_NORMAL is 21, which gives
  // index 5.
  return nameOf(uint32_t(level) - uint32_t(QTRXBrightness::EXT_DARK_5), kExtendedLevels);
}

const char* toText(QTRXCompression compression) {
  return nameOf(compression, kCompressions, "UNDEFINED");
}

std::string accountingModesToText(uint32_t modes) {
  std::string text = namesOfBits(modes, kAccountingModes);
  // The empty set must return first, since pop_back on an empty string is undefined. Otherwise it
  // drops the separator after the last name.
  if (text.empty()) return "UNKNOWN";
  text.pop_back();
  return text;
}

}  // namespace KelvaneFramework::QTRXSDK
