#pragma once

#include <cstdint>

#include "framework/base/kf_string.h"
#include "scan/inches.h"
#include "scan/resolution.h"
#include "scan/settings.h"

namespace KelvaneFramework::QTRXSDK {

// What a scanner has reported about itself.
struct QTRXCapabilities {
  // The bits of docSources. A device names one of three kinds of flatbed, and one that turns
  // upright documents counts as the third kind too.
  static constexpr uint16_t kFirstFlatbedKind = 0x01;
  static constexpr uint16_t kUprightFlatbed = 0x04;
  static constexpr uint16_t kAnyFlatbed = 0x07;
  static constexpr uint16_t kFeeder = 0x08;
  static constexpr uint16_t kDuplexShortEdge = 0x10;
  static constexpr uint16_t kDuplexLongEdge = 0x20;
  static constexpr uint16_t kAnyFeeder = kFeeder | kDuplexShortEdge | kDuplexLongEdge;

  // The bit of imageModes.
  static constexpr uint16_t bitOf(QTRXImageMode mode) { return uint16_t(1u << uint32_t(mode)); }

  bool supports(QTRXImageMode mode) const;
  bool supports(QTRXDocSource source) const;  // AUTO always is
  bool supports(QTRXAccountingMode mode) const;

  // The common list together with the six lists by mode and source.
  QTRXResolutionSet allResolutions() const;

  QTRXResolutionSet resolutions = 0;
  QTRXResolutionSet fbColorResolutions = 0;
  QTRXResolutionSet adfColorResolutions = 0;
  QTRXResolutionSet fbGrayResolutions = 0;
  QTRXResolutionSet adfGrayResolutions = 0;
  QTRXResolutionSet fbBwResolutions = 0;  // line art and halftone
  QTRXResolutionSet adfBwResolutions = 0;
  uint16_t imageModes = 0;
  uint16_t docSources = 0;
  QTRXInches fbMaxWidth;
  QTRXInches adfMaxWidth;
  QTRXInches fbMaxLength;
  QTRXInches adfMaxLength;
  bool paperInAdf = false;
  bool valid = false;  // a session has filled the record

  bool extendedInquirySupported = false;
  bool encryptionSupported = false;      // every image block comes encrypted
  bool authenticationSupported = false;  // the device wants a login before a scan
  bool timeoutProtocolSupported = false;
  bool extendedWindowSupported = false;
  bool startFromScannerSupported = false;
  bool anotherPageSupported = false;  // the panel can start further pages
  bool pageCountSupported = false;

  // The device's defaults.
  uint8_t brightness = 100;  // 0 to 200
  uint8_t contrast = 100;    // 0 to 200
  uint8_t sharpness = 4;     // 0 to 8
  bool fringeRemoval = false;
  uint8_t backgroundRemoval = 0;  // 0 to 100

  // With mixed rotation the host turns the pages whose resolution is above the mode's threshold.
  QTRXRotationSupport rotationSupport = QTRXRotationSupport::NOT_SUPPORTED;
  QTRXResolution colorRotationThreshold = QTRXResolution::UNDEFINED;
  QTRXResolution grayRotationThreshold = QTRXResolution::UNDEFINED;
  QTRXResolution bwRotationThreshold = QTRXResolution::UNDEFINED;
  bool uprightOrientation = false;  // how the document lies now

  bool extendedBrightness = false;
  QTRXEncryptionMode encryptionMode = QTRXEncryptionMode::UNKNOWN;
  uint32_t accountingModes = 0;  // a set of QTRXAccountingMode
  TKFString vendor;
  TKFString product;
  QTRXResolution defaultUiResolution = QTRXResolution::UNDEFINED;
  bool sbscSupported = false;
};

}  // namespace KelvaneFramework::QTRXSDK
