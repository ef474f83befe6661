// The choices that a scan is described with, and their names in the log.
#pragma once

#include <cstdint>
#include <string>

namespace KelvaneFramework::QTRXSDK {

enum class QTRXImageMode : uint32_t { LINEART, HALF_TONE, GRAY, RGB };

enum class QTRXDocSource : uint32_t { FLATBED, ADF, DUPLEX_SHORT_EDGE, DUPLEX_LONG_EDGE, AUTO };

// Colour management in the device.
enum class QTRXCmsIntent : uint32_t { DISABLED, PERCEPTUAL, SATURATION, _RELATIVE };

// Image processing in the device.
enum class QTRXFwImageMode : uint32_t { DISABLED, PHOTO, TEXT, MIXED };

// Every device takes the first five levels, and some take the extended ones.
enum class QTRXBrightness : uint32_t {
  DARKEST,
  DARKER,
  NORMAL,
  LIGHTEN,
  LIGHTEST,
  EXT_DARK_5 = 16,
  EXT_DARK_4,
  EXT_DARK_3,
  EXT_DARK_2,
  EXT_DARK_1,
  EXT_NORMAL,
  EXT_LIGHT_1,
  EXT_LIGHT_2,
  EXT_LIGHT_3,
  EXT_LIGHT_4,
  EXT_LIGHT_5,
};

enum class QTRXCompression : uint32_t {
  NO_COMPRESS,
  MH,
  MR,
  MMR,
  JBIG,
  JPEG_LOSSLESS,
  JPEG_LOSSY,
  UNSUPPORTED,
};

// How the document lies. AsReported leaves the answer to the device and is never sent.
enum class QTRXOrientation : uint32_t { SIDEWAYS, UPRIGHT, AsReported };

enum class QTRXRawMode : uint32_t { OFF, RAW_DATA };

// Who turns an upright document. With MIXED_ROTATION the resolution decides.
enum class QTRXRotationSupport : uint32_t {
  NOT_SUPPORTED,
  DEVICE_ROTATION,
  HOST_ROTATION,
  MIXED_ROTATION,
};

enum class QTRXEncryptionMode : uint32_t { UNKNOWN, _AES_128, AES_256 };

// The kinds of login. Each is one bit of a set.
enum class QTRXAccountingMode : uint32_t {
  ACCOUNTING = 0x1,        // user id and password
  ID_ONLY = 0x2,           // user id
  UP_TOKEN = 0x4,          // a token in place of the user id
  PINCODE_PASSWORD = 0x8,  // password
};

enum class QTRXPermissionType : uint32_t { User, Group };

// The enumerator's name. Any other value is empty, except that such a compression is "UNDEFINED".
const char* toText(QTRXImageMode mode);
const char* toText(QTRXDocSource source);
const char* toText(QTRXCmsIntent intent);
const char* toText(QTRXFwImageMode mode);
const char* toText(QTRXBrightness level);
const char* toText(QTRXCompression compression);
const char* toText(QTRXOrientation orientation);
const char* toText(QTRXRawMode mode);
const char* toText(QTRXRotationSupport support);
const char* toText(QTRXEncryptionMode mode);

// The names with a blank between them; "UNKNOWN" for the empty set.
std::string accountingModesToText(uint32_t modes);

}  // namespace KelvaneFramework::QTRXSDK
