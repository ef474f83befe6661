// SET WINDOW PARAMETERS: what to scan and how, and the device's account of what it will do.
#pragma once

#include <cstdint>

#include "scan/inches.h"
#include "scan/parameters.h"
#include "scan/protocol/frame.h"
#include "scan/resolution.h"
#include "scan/settings.h"

namespace KelvaneFramework::QTRXSDK::Inner {

struct ScanArea {
  QTRXInches x;
  QTRXInches y;
  QTRXInches width;
  QTRXInches length;
};

// The settings that are not sent as the caller gave them, but fitted to the device.
struct Window {
  ScanArea area;
  DotsPerInch resolution;
  QTRXBrightness brightness = QTRXBrightness::NORMAL;
  QTRXCompression compression = QTRXCompression::NO_COMPRESS;
  uint8_t pageCount = 0;
};

class QTRXSetWindowRequest : public QTRXRequest {
 public:
  // The colour mode, the source and the image-processing switches come from `parameters`.
  QTRXSetWindowRequest(const QTRXScanParameters& parameters, const Window& window);

  // The size of the page, by what the request says on the wire.
  uint32_t pixelWidth() const;
  uint32_t pixelHeight() const;

  void log() const;
};

class QTRXSetWindowReply : public QTRXReply {
 public:
  QTRXSetWindowReply() : QTRXReply(kShort) {}

  QTRXDocSource docSource() const;      // FLATBED or ADF; AUTO when the device names neither
  QTRXCompression compression() const;  // at most UNSUPPORTED
  uint8_t sensorVendorId() const;

  // Whether the page will have the requested size, within 2 %. Logs all that is odd.
  bool agreesWith(const QTRXSetWindowRequest& request) const;

  void log() const;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
