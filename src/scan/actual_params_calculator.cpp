/*
 * Turns a scan request and the device's capabilities into the settings that the scan will use.
 * calculate() first settles whether the pages come out upright, then has chooseResolution() pick a
 * resolution from the list for the mode and source, and last decides whether the host does the
 * turning. The lists are sets of bits, one bit for each resolution, so choosing is bit arithmetic.
 * UNDEFINED runs through the helpers as the sign of failure and becomes false at the public
 * methods.
 */
#include "scan/actual_params_calculator.h"

#include <bit>

#include "scan/log.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

// AUTO becomes the feeder when paper lies in it and the flatbed otherwise, so resolutionList()
// gets a definite source.
QTRXDocSource sourceInEffect(const QTRXCapabilities& device, QTRXDocSource source) {
  if (source != QTRXDocSource::AUTO) return source;
  return device.paperInAdf ? QTRXDocSource::ADF : QTRXDocSource::FLATBED;
}

// What the device states for a colour mode. Where it states nothing, that of colour holds.
template <typename T>
T forMode(QTRXImageMode mode, T blackAndWhite, T gray, T color) {
  // For a list, this empty value sends resolutionList() on to the union of all lists.
  if (mode > QTRXImageMode::RGB) return T{};
  const T own = mode == QTRXImageMode::RGB    ? color
                : mode == QTRXImageMode::GRAY ? gray
                                              : blackAndWhite;
  // A grey list of 0 beside a colour list of 0x30 gives 0x30.
  return own != T{} ? own : color;
}

QTRXResolutionSet resolutionList(const QTRXCapabilities& device, QTRXImageMode mode,
                                 QTRXDocSource source) {
  // Every source but the flatbed reads the feeder's lists, the duplex ones included.
  const QTRXResolutionSet list =
      source == QTRXDocSource::FLATBED
          ? forMode(mode, device.fbBwResolutions, device.fbGrayResolutions,
                    device.fbColorResolutions)
          : forMode(mode, device.adfBwResolutions, device.adfGrayResolutions,
                    device.adfColorResolutions);
  return list != 0 ? list : device.allResolutions();
}

QTRXResolution nearestSupported(QTRXResolution flag, QTRXResolutionSet list) {
  // Clears the bits below the flag, then takes the lowest one left, or the list's highest if none
  // is. Flag 0x08 with list 0x32 leaves 0x30 and gives 0x10; with list 0x03 nothing is left, and
  // the result is 0x02. The list is not empty here: an empty one was replaced by the union, which
  // holds the flag.
  const QTRXResolutionSet notLower = list & ~(uint32_t(flag) - 1);
  return QTRXResolution(notLower != 0 ? 1u << std::countr_zero(notLower) : std::bit_floor(list));
}

bool hostTurns(const QTRXCapabilities& device, QTRXImageMode mode, QTRXResolution resolution) {
  if (device.rotationSupport != QTRXRotationSupport::MIXED_ROTATION) {
    return device.rotationSupport == QTRXRotationSupport::HOST_ROTATION;
  }
  const QTRXResolution threshold =
      forMode(mode, device.bwRotationThreshold, device.grayRotationThreshold,
              device.colorRotationThreshold);
  // A page exactly at the threshold is not turned by the host.
  return threshold != QTRXResolution::UNDEFINED && resolution > threshold;
}

// UNDEFINED when there is none.
QTRXResolution chooseResolution(const QTRXCapabilities& device,
                                const QTRXScanParameters& parameters) {
  const QTRXResolution flag = resolutionOf({parameters.xResolution, parameters.yResolution});
  const char* const x = dotsPerInchToText(parameters.xResolution);
  const char* const y = dotsPerInchToText(parameters.yResolution);
  const char* const name = QTRXResolutionToText(flag);
  KF_SCAN_LOG(Trace, "Resolution conversion: [%tsx%ts]->%ts", x, y, name);
  if (flag == QTRXResolution::UNDEFINED) {
    KF_SCAN_LOG(Error, "Undefined resolution");
    return flag;
  }

  const QTRXDocSource source = sourceInEffect(device, parameters.docSource);
  const QTRXResolutionSet list = resolutionList(device, parameters.imageMode, source);
  if (contains(list, flag)) return flag;
  KF_SCAN_LOG(Trace, "Cannot find resolution [%ts] in [%ts] resolution list [%ts]", name,
              toText(source), resolutionSetToText(list).c_str());

  const QTRXResolutionSet all = device.allResolutions();
  // A resolution found only under another mode or source is replaced by a near one; one found
  // nowhere is refused.
  if (!contains(all, flag)) {
    KF_SCAN_LOG(Error, "Not supported resolutions: [%tsx%ts] -> [ %ts ]", x, y,
                resolutionSetToText(all).c_str());
    return QTRXResolution::UNDEFINED;
  }
  KF_SCAN_LOG(Trace, "Resolution [%ts] is found in common res list [%ts]", name,
              resolutionSetToText(all).c_str());

  const QTRXResolution nearest = nearestSupported(flag, list);
  KF_SCAN_LOG(Trace, "Nearest supported resolution is %ts", QTRXResolutionToText(nearest));
  return nearest;
}

}  // namespace

bool QTRXActualParamsCalculator::calculate(const QTRXCapabilities& capabilities,
                                           const QTRXScanParameters& parameters) {
  // A device without rotation support never yields upright pages, whatever the request says.
  upright = capabilities.rotationSupport != QTRXRotationSupport::NOT_SUPPORTED &&
            (parameters.orientation == QTRXOrientation::AsReported
                 ? capabilities.uprightOrientation
                 : parameters.orientation == QTRXOrientation::UPRIGHT);
  // On failure the resolutions and hostRotation keep their former values, but upright has already
  // been set.
  if (!calculateActualResolutions(capabilities, parameters)) return false;
  // Needs the resolution stored by the call above, since the threshold is held against the one
  // chosen, not the one requested.
  hostRotation = upright && hostTurns(capabilities, parameters.imageMode,
                                      resolutionOf({xResolution, yResolution}));
  return true;
}

bool QTRXActualParamsCalculator::calculateActualResolutions(const QTRXCapabilities& capabilities,
                                                            const QTRXScanParameters& parameters) {
  const QTRXResolution chosen = chooseResolution(capabilities, parameters);
  if (chosen == QTRXResolution::UNDEFINED) return false;
  const auto dots = dotsPerInchOf(chosen);
  if (!dots) {
    KF_SCAN_LOG(Error, "Cannot convert resolution: %d [%ts]", uint32_t(chosen),
                QTRXResolutionToText(chosen));
    return false;
  }
  xResolution = dots->x;
  yResolution = dots->y;
  return true;
}

}  // namespace KelvaneFramework::QTRXSDK
