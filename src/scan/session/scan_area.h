#pragma once

#include "scan/capabilities.h"
#include "scan/parameters.h"
#include "scan/protocol/window.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// The requested area, cut to what the source can scan. For an upright document the device measures
// x from the right-hand edge.
ScanArea calculateScanArea(const QTRXCapabilities& device, const QTRXScanParameters& parameters,
                           bool upright);

}  // namespace KelvaneFramework::QTRXSDK::Inner
