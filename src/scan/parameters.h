// What a caller asks of a scan, and what the session made of it.
#pragma once

#include <cstdint>

#include "framework/base/kf_string.h"
#include "scan/inches.h"
#include "scan/settings.h"

namespace KelvaneFramework::QTRXSDK {

struct QTRXScanParameters {
  uint32_t xResolution = 75;  // dots per inch
  uint32_t yResolution = 75;
  QTRXImageMode imageMode = QTRXImageMode::RGB;
  QTRXDocSource docSource = QTRXDocSource::FLATBED;
  QTRXInches areaX;
  QTRXInches areaY;
  QTRXInches areaWidth;   // 0: as wide as the scanner allows
  QTRXInches areaHeight;  // 0: as long as it allows

  // These four switches are on only when they are exactly 1. Without quality it is speed.
  uint32_t quality = 1;
  uint32_t backgroundRemoval = 0;
  uint32_t descreen = 0;
  uint32_t fringeRemoval = 0;

  QTRXCmsIntent cmsIntent = QTRXCmsIntent::DISABLED;
  QTRXFwImageMode fwImageMode = QTRXFwImageMode::DISABLED;
  uint8_t brightness = 100;  // 0 (darkest) to 200

  // Either of the first two makes the session wait for the panel, if the device supports it.
  bool startFromScanner = false;
  bool anotherPage = false;
  bool autoStartFirstPage = false;
  uint16_t startWaitSeconds = 0;  // 0: 300

  bool timeoutProtocol = false;  // keep the job alive between pages
  uint8_t pageCount = 0;         // 0: no limit
  bool objectPosition = true;    // have the device position the document before each page

  // Wiped when released. The session keeps neither once it has logged in.
  TKFSecretString userId;
  TKFSecretString password;
  QTRXAccountingMode accountingMode = QTRXAccountingMode::ACCOUNTING;
  QTRXPermissionType permissionType = QTRXPermissionType::User;

  QTRXRawMode rawMode = QTRXRawMode::OFF;
  QTRXOrientation orientation = QTRXOrientation::AsReported;
  bool sbscMode = false;
};

struct QTRXActualParameters {
  uint8_t sensorVendorId = 0;  // chooses the colour profile
  bool hostRotation = false;   // the host must turn each page by 90 degrees
  uint32_t xResolution = 75;
  uint32_t yResolution = 75;
  QTRXDocSource docSource = QTRXDocSource::AUTO;  // stays AUTO if the device names no source
};

}  // namespace KelvaneFramework::QTRXSDK
