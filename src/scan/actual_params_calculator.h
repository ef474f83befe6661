#pragma once

#include <cstdint>

#include "scan/capabilities.h"
#include "scan/parameters.h"

namespace KelvaneFramework::QTRXSDK {

// Works out the resolution that a device will scan with, how the document lies, and who turns it.
class QTRXActualParamsCalculator {
 public:
  // False when the device has the requested resolution in none of its lists.
  bool calculate(const QTRXCapabilities& capabilities, const QTRXScanParameters& parameters);

  // The resolution alone. One that the device lacks in this mode and source gives way to the next
  // higher that it has, or else to the highest.
  bool calculateActualResolutions(const QTRXCapabilities& capabilities,
                                  const QTRXScanParameters& parameters);

  uint32_t xResolution = 75;
  uint32_t yResolution = 75;
  bool hostRotation = false;
  bool upright = false;
};

}  // namespace KelvaneFramework::QTRXSDK
