/*
 * Answers what a scanner can do by testing the bit sets that it reported.
 */
#include "scan/capabilities.h"

namespace KelvaneFramework::QTRXSDK {

bool QTRXCapabilities::supports(QTRXImageMode mode) const {
  // The range check comes first, so that a mode beyond RGB never reaches the shift in bitOf().
  return mode <= QTRXImageMode::RGB && (imageModes & bitOf(mode)) != 0;
}

bool QTRXCapabilities::supports(QTRXDocSource source) const {
  switch (source) {
    case QTRXDocSource::FLATBED:
      // Any one of the three flatbed bits is enough.
      return (docSources & kAnyFlatbed) != 0;
    case QTRXDocSource::ADF:
      return (docSources & kFeeder) != 0;
    case QTRXDocSource::DUPLEX_SHORT_EDGE:
      return (docSources & kDuplexShortEdge) != 0;
    case QTRXDocSource::DUPLEX_LONG_EDGE:
      return (docSources & kDuplexLongEdge) != 0;
    case QTRXDocSource::AUTO:
      return true;
  }
  // Reached only by a value outside the cases above.
  return false;
}

bool QTRXCapabilities::supports(QTRXAccountingMode mode) const {
  // A mode with the value 0 would never count as supported.
  return (accountingModes & uint32_t(mode)) != 0;
}

QTRXResolutionSet QTRXCapabilities::allResolutions() const {
  return resolutions | fbColorResolutions | adfColorResolutions | fbGrayResolutions |
         adfGrayResolutions | fbBwResolutions | adfBwResolutions;
}

}  // namespace KelvaneFramework::QTRXSDK
