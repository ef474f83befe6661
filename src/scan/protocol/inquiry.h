// The replies in which a scanner describes itself.
#pragma once

#include <cstdint>
#include <string>

#include "scan/protocol/frame.h"
#include "scan/resolution.h"
#include "scan/settings.h"

namespace KelvaneFramework::QTRXSDK::Inner {

class QTRXInquiryReply : public QTRXReply {
 public:
  static constexpr Field<uint8_t> kScannerType{38};
  static constexpr uint8_t kSheetFed = 0x01 | 0x02;  // with a shuttle or with a line sensor
  static constexpr uint8_t kFlatbed = 0x04;
  static constexpr uint8_t kDuplexPath = 0x08;
  static constexpr uint8_t kDuplexSide = 0x10;
  static constexpr uint8_t kStartFromScanner = 0x40;
  static constexpr uint8_t kPageCount = 0x80;

  static constexpr Field<uint8_t> kComposition{39};
  static constexpr uint8_t kLineart = 0x01;
  static constexpr uint8_t kHalftone = 0x02;
  static constexpr uint8_t kGray8 = 0x08;
  static constexpr uint8_t kRgb24 = 0x20;

  // In units of 1/1200 inch.
  static constexpr Field<uint32_t> kMaxWidth{40};
  static constexpr Field<uint32_t> kMaxLength{44};
  static constexpr Field<uint32_t> kMaxAdfLength{56};
  static constexpr Field<uint32_t> kMaxFlatbedLength{60};

  static constexpr Field<uint8_t> kColorSequence{48};
  static constexpr Field<uint8_t> kColorStructure{49};  // 0: by pixel; 1: planes within each line
  static constexpr Field<uint8_t> kCompressions{50};    // a bit for each QTRXCompression
  static constexpr Field<uint8_t> kBandStructure{51};
  static constexpr Field<uint8_t> kCcdMode{52};

  static constexpr Field<uint8_t> kDocStatus{53};
  static constexpr uint8_t kNotLoaded = 1;
  static constexpr uint8_t kLoaded = 2;

  static constexpr Field<uint8_t> kFlatbedKind{54};
  static constexpr uint8_t kFlatbedKinds = 3;

  static constexpr Field<uint8_t> kFirmwareMajor{64};
  static constexpr Field<uint8_t> kFirmwareMinor{65};
  static constexpr Field<uint8_t> kJobTimeout{66};
  static constexpr Field<uint8_t> kWaitingTimeout{67};

  static constexpr Field<uint8_t> kAdditionals{68};
  static constexpr uint8_t kExtendedInquiry = 0x01;
  static constexpr uint8_t kEncryption = 0x02;
  static constexpr uint8_t kAuthentication = 0x04;
  static constexpr uint8_t kTimeoutProtocol = 0x08;
  static constexpr uint8_t kExtendedWindow = 0x10;

  QTRXInquiryReply();

  // The first word of the device's text, and the rest of it.
  std::string vendor() const;
  std::string product() const;

  uint32_t resolutionBits() const;  // as on the wire, where they are not the flags
  QTRXResolutionSet resolutions() const;

  bool supports(QTRXCompression compression) const;
};

class QTRXExtendedInquiryReply : public QTRXReply {
 public:
  static constexpr Field<uint8_t> kBrightness{9};
  static constexpr Field<uint8_t> kContrast{10};
  static constexpr Field<uint8_t> kSharpness{11};
  static constexpr Field<uint8_t> kFringeRemoval{12};
  static constexpr Field<uint8_t> kBackgroundRemoval{13};
  static constexpr Field<uint8_t> kExtendedBrightness{16};
  static constexpr Field<uint8_t> kSbscMode{44};

  // For resolutionList().
  static constexpr Field<uint16_t> kFbColorList{27};
  static constexpr Field<uint16_t> kAdfColorList{29};
  static constexpr Field<uint16_t> kFbGrayList{33};
  static constexpr Field<uint16_t> kAdfGrayList{35};
  static constexpr Field<uint16_t> kFbBwList{38};
  static constexpr Field<uint16_t> kAdfBwList{40};

  // For resolution().
  static constexpr Field<uint8_t> kColorThreshold{31};
  static constexpr Field<uint8_t> kGrayThreshold{37};
  static constexpr Field<uint8_t> kBwThreshold{42};
  static constexpr Field<uint8_t> kDefaultUiResolution{43};

  // Holds what goes for a device that cannot be asked.
  QTRXExtendedInquiryReply();

  QTRXResolutionSet resolutionList(Field<uint16_t> list) const;
  QTRXResolution resolution(Field<uint8_t> code) const;

  QTRXRotationSupport rotationSupport() const;
  QTRXOrientation orientation() const;
  QTRXEncryptionMode encryptionMode() const;
  uint32_t accountingModes() const;
  bool supportsAnotherPage() const;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
