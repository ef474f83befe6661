/*
 * Drives one scanner session, from the capability inquiry through login, window setup and image
 * blocks to the release. open reserves the device, then prepareScan logs in, waits for a panel
 * start if one applies, sets the window and creates reader_, whose presence marks the session as
 * opened. The parts share protocol_, so calls that use the device in an opened session first join
 * the keep-alive thread, which getImageBlock starts after a page's last block. closeScan undoes
 * the setup, also when open fails after the reservation.
 */
#include "scan/session/session_impl.h"

#include <algorithm>

#include "framework/base/thread.h"
#include "scan/log.h"
#include "scan/session/capability_record.h"
#include "scan/session/scan_area.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using namespace std::chrono_literals;
using enum QTRXStatus;

constexpr uint16_t kDefaultStartWaitSeconds = 300;

// How much of the caller's scale of 0 to 200 one level of the device takes.
constexpr uint32_t kBrightnessStep = 50;
constexpr uint32_t kExtendedBrightnessStep = 20;

// Rounds to the nearest level above the darkest: 74 gives (74 + 25) / 50 = 1 and 75 gives 2, while
// the extended scale takes 100 to (100 + 10) / 20 = 5.
QTRXBrightness brightnessLevel(uint32_t brightness, bool extended) {
  const uint32_t step = extended ? kExtendedBrightnessStep : kBrightnessStep;
  const auto darkest = extended ? QTRXBrightness::EXT_DARK_5 : QTRXBrightness::DARKEST;
  return QTRXBrightness(uint32_t(darkest) + (brightness + step / 2) / step);
}

QTRXCompression bestCompression(QTRXImageMode mode) {
  switch (mode) {
    case QTRXImageMode::LINEART:
    case QTRXImageMode::HALF_TONE:
      return QTRXCompression::JBIG;
    case QTRXImageMode::GRAY:
    case QTRXImageMode::RGB:
      return QTRXCompression::JPEG_LOSSY;
  }
  return QTRXCompression::NO_COMPRESS;
}

}  // namespace

QTRXSessionImpl::QTRXSessionImpl(Common::SDevice& device, Common::ISCallback* callback,
                                 IQTRXHostStart* hostStart, const QTRXSessionOptions& options)
    : callback_(callback), hostStart_(hostStart), options_(options), protocol_(&device, callback) {
  if (device.getCallback()) {
    KF_SCAN_LOG(Trace,
                "[ERROR]: QTRXSessionImpl::QTRXSessionImpl: device callback is set, I/O operations "
                "could be interrupted which can result in device having bad state");
  }
}

QTRXStatus QTRXSessionImpl::getCapabilities(QTRXCapabilities& capabilities) {
  // The keep-alive thread owns the protocol while it runs, so it is stopped for the inquiry and
  // started again if it had been started, whether or not the inquiry succeeded.
  const bool betweenPages = keepAlive_.waitTimeoutProtocolThread();
  const QTRXStatus status = unlessOutOfMemory([&] { return inquire(capabilities); });
  if (betweenPages) keepAlive_.start();
  return status;
}

QTRXStatus QTRXSessionImpl::inquire(QTRXCapabilities& capabilities) {
  // The command is tried only after NOT_SUPPORTED; any other failure is returned as it is.
  const QTRXStatus status = inquire(InquiryWay::ControlEndpoint, capabilities);
  return status == NOT_SUPPORTED ? inquire(InquiryWay::Command, capabilities) : status;
}

QTRXStatus QTRXSessionImpl::inquire(InquiryWay way, QTRXCapabilities& capabilities) {
  QTRXInquiryReply inquiry;
  if (protocol_.inquiry(way, inquiry) != SUCCESS) {
    KF_SCAN_LOG(Trace, "[ERROR]: QTRXSessionImpl::getCapabilities: inquiry call failed");
    return protocol_.getLastStatus();
  }
  // For a special model the additional features count as 0, which skips the extended inquiry and,
  // through the record, switches off encryption, login and keep-alive.
  const uint8_t features = options_.specialModel ? 0 : inquiry.get(QTRXInquiryReply::kAdditionals);
  QTRXExtendedInquiryReply extended;
  if ((features & QTRXInquiryReply::kExtendedInquiry) != 0 &&
      protocol_.extendedInquiry(way, extended) != SUCCESS) {
    KF_SCAN_LOG(Trace, "[ERROR]: QTRXSessionImpl::getCapabilities: extended inquiry call failed");
    return protocol_.getLastStatus();
  }
  // Written after the replies have arrived, so a failed inquiry leaves the earlier record and
  // inquiry_ unchanged.
  capabilities = capabilitiesOf(inquiry, extended, features);
  inquiry_ = inquiry;
  return SUCCESS;
}

QTRXStatus QTRXSessionImpl::open(const QTRXScanParameters& parameters,
                                 QTRXActualParameters& actual) {
  if (isOpened()) return INVALID_PARAMETER;
  parameters_ = parameters;
  // The login reads them from the caller's record; the session stores no secret.
  parameters_.userId.clear();
  parameters_.password.clear();
  // Up to and including the reservation a failure returns directly. Once reserve has succeeded, an
  // error has to go through closeScan, or the device would stay reserved.
  QTRXStatus status = inquire(capabilities_);
  if (status == SUCCESS) status = protocol_.reserve();
  if (status != SUCCESS) return status;

  status = unlessOutOfMemory([&] { return prepareScan(parameters, actual); });
  if (status != SUCCESS) {
    static_cast<void>(closeScan());  // the caller learns why the open failed, not how it ended
    KF_LOG(kLogScanOpen, Warn, "QTRXSession: Session is not opened due to error '%ts'",
           QTRXStatusToText(status));
  }
  return status;
}

QTRXStatus QTRXSessionImpl::prepareScan(const QTRXScanParameters& asked,
                                        QTRXActualParameters& actual) {
  if (!capabilities_.supports(parameters_.docSource)) {
    KF_SCAN_LOG(Error, "Doc Source Type is not supported by the scanner");
    return INVALID_PARAMETER;
  }
  // The key agreed here is the one that blockFormatFor passes to the reader, so the login comes
  // before reader_ is created.
  QTRXStatus status = login_.authenticateUser(capabilities_, asked);
  if (status == SUCCESS) status = checkStartFromScanner();
  if (status != SUCCESS) return status;

  QTRXActualParamsCalculator calculator;
  if (!calculator.calculate(capabilities_, parameters_)) {
    KF_SCAN_LOG(Error, "Cannot scan with desired parameters");
    return INVALID_PARAMETER;
  }
  QTRXSetWindowReply reply;
  if (capabilities_.extendedWindowSupported) status = setExtendedWindow(calculator);
  if (status == SUCCESS) {
    status = protocol_.setParameters({parameters_, windowFor(calculator)}, reply);
  }
  if (status != SUCCESS) return status;

  // isOpened() is true from here on. If objectPos fails below, open resets the reader again
  // through closeScan.
  reader_.emplace(protocol_, blockFormatFor(reply));
  const QTRXDocSource source = parameters_.docSource;
  actual = {.sensorVendorId = reply.sensorVendorId(),
            .hostRotation = calculator.hostRotation,
            .xResolution = calculator.xResolution,
            .yResolution = calculator.yResolution,
            .docSource = source == QTRXDocSource::AUTO ? reply.docSource() : source};
  return parameters_.objectPosition ? protocol_.objectPos() : SUCCESS;
}

QTRXStatus QTRXSessionImpl::setExtendedWindow(const QTRXActualParamsCalculator& calculator) {
  // An unsupported SBSC request is logged and sent as off, so the scan goes on without it.
  if (parameters_.sbscMode && !capabilities_.sbscSupported) {
    KF_SCAN_LOG(Warn, "SBSC mode is not supported");
  }
  const auto orientation =
      calculator.upright ? QTRXOrientation::UPRIGHT : QTRXOrientation::SIDEWAYS;
  return protocol_.extendedSetParameters({keepsAlive(), orientation, parameters_.rawMode,
                                          parameters_.sbscMode && capabilities_.sbscSupported});
}

Window QTRXSessionImpl::windowFor(const QTRXActualParamsCalculator& calculator) const {
  const QTRXCompression best = bestCompression(parameters_.imageMode);
  return {.area = calculateScanArea(capabilities_, parameters_, calculator.upright),
          .resolution = {calculator.xResolution, calculator.yResolution},
          .brightness = brightnessLevel(parameters_.brightness, capabilities_.extendedBrightness),
          .compression = inquiry_.supports(best) ? best : QTRXCompression::NO_COMPRESS,
          .pageCount = capabilities_.pageCountSupported ? parameters_.pageCount : uint8_t{0}};
}

BlockFormat QTRXSessionImpl::blockFormatFor(const QTRXSetWindowReply& reply) const {
  QTRXCompression compression = reply.compression();
  if (compression == QTRXCompression::UNSUPPORTED &&
      inquiry_.supports(QTRXCompression::NO_COMPRESS)) {
    KF_SCAN_LOG(
        Warn, "QTRXSession::open: change compression to NO_COMPRESS (wrong device was detected!)");
    compression = QTRXCompression::NO_COMPRESS;
  }
  // The key is a pointer into login_, so closeScan drops the reader before login_.end() resets the
  // key.
  return {.imageMode = parameters_.imageMode,
          .compression = compression,
          .colorInPlanes = inquiry_.get(QTRXInquiryReply::kColorStructure) != 0,
          .key = capabilities_.encryptionSupported ? &login_.sharedKey() : nullptr};
}

// Either way of starting needs both the caller's wish and the device's support; a wish without
// support is ignored silently.
bool QTRXSessionImpl::startsFromPanel() const {
  return (parameters_.startFromScanner && capabilities_.startFromScannerSupported) ||
         (parameters_.anotherPage && capabilities_.anotherPageSupported);
}

// Polls the device until it answers something other than STATUS_BUSY, which is returned, or until
// the limit passes, which gives TIMEOUT. Without a panel start it returns SUCCESS at once.
QTRXStatus QTRXSessionImpl::checkStartFromScanner() {
  if (!startsFromPanel()) return SUCCESS;
  const uint16_t seconds =
      parameters_.startWaitSeconds != 0 ? parameters_.startWaitSeconds : kDefaultStartWaitSeconds;
  const std::chrono::milliseconds limit = std::chrono::seconds(seconds);
  QTRXCheckStartEventRequest request(seconds, parameters_.autoStartFirstPage);

  for (const STickTimer timer; !timer.isExpired(limit);
       SThread::sleep(QTRXProtocol::kCommandPatience.pause)) {
    const Common::SCallbackProgress progress = {timer.elapsed(), limit};
    if (!callback_->invoke(&progress)) return CANCEL;
    // Time can run out between the loop's test and this line; max keeps the rest from going
    // negative and turning huge in the cast to uint32_t. If the host stops waiting, the session is
    // closed here, and a failure to close replaces CANCEL.
    if (!hostGoesOn(std::max(limit - timer.elapsed(), 0ms), request)) {
      const QTRXStatus status = closeScan();
      return status == SUCCESS ? CANCEL : status;
    }
    uint16_t deviceWaitValue = 0;
    const QTRXStatus status = protocol_.checkStartEvent(request, deviceWaitValue);
    if (status != STATUS_BUSY) return status;
  }
  return TIMEOUT;
}

// StartNow does not end the wait by itself: the flag goes out with the next check, and the
// device's answer decides. The host is told whole seconds, so 2900 ms left is reported as 2.
bool QTRXSessionImpl::hostGoesOn(std::chrono::milliseconds timeLeft,
                                 QTRXCheckStartEventRequest& request) {
  switch (hostStart_->onWaitHostStart(uint32_t(timeLeft / 1s))) {
    case IQTRXHostStart::Answer::StartNow:
      KF_SCAN_LOG(Trace, "WARNING: CHECK START EVENT started scan by application");
      request.setStartNow(true);
      break;
    case IQTRXHostStart::Answer::KeepWaiting:
      KF_SCAN_LOG(Trace, "WARNING: CHECK START EVENT continue wait by application");
      request.setStartNow(false);
      break;
    case IQTRXHostStart::Answer::StopWaiting:
      KF_SCAN_LOG(Trace, "WARNING: CHECK START EVENT canceled by application");
      return false;
  }
  return true;
}

bool QTRXSessionImpl::keepsAlive() const {
  return parameters_.timeoutProtocol && capabilities_.timeoutProtocolSupported;
}

QTRXStatus QTRXSessionImpl::getImageBlock(QTRXOutputType outputType, QTRXImageBlock& block) {
  KF_SCAN_LOG(Info, "QTRX: GET IMAGE BLOCK start");
  if (!isOpened()) return INVALID_PARAMETER;
  keepAlive_.waitTimeoutProtocolThread();

  // With readAgain, empty blocks before the last are read past, while an empty last block is still
  // returned so that the caller sees the end. Decrypted raw output gets the empty blocks too.
  const bool skipsEmpty = options_.readAgain && outputType != QTRXOutputType::DECRYPTED_RAW_DATA;
  do {
    const QTRXStatus status = unlessOutOfMemory([&] { return reader_->next(outputType, block); });
    if (status != SUCCESS) {
      KF_SCAN_LOG(Trace, "[ERROR] QTRXSession::getImageBlock: failed, %ts",
                  QTRXStatusToText(status));
      return status;
    }
  } while (skipsEmpty && block.getDataType() == QTRXDataType::NULL_DATA && !block.isLastBlock());

  // The pause between pages begins here. The user callback is called while this thread still owns
  // the protocol; if that fails, the result is CANCEL and keep-alive stays off.
  if (block.isLastBlock() && keepsAlive()) {
    if (protocol_.callUserCallback() != SUCCESS) return CANCEL;
    keepAlive_.start();
  }
  KF_SCAN_LOG(Info, "QTRX: GET IMAGE BLOCK: end");
  return SUCCESS;
}

QTRXStatus QTRXSessionImpl::queryNextPage(bool& hasNext) {
  if (!isOpened()) return INVALID_PARAMETER;
  keepAlive_.waitTimeoutProtocolThread();
  if (!parameters_.objectPosition) return SUCCESS;

  // Under a panel start a flatbed always waits for the panel, and a feeder when it is empty.
  const bool waitsAtOnce = startsFromPanel() && parameters_.docSource == QTRXDocSource::FLATBED;
  if (!waitsAtOnce) {
    // NO_DOCUMENT is an answer, not an error: without a panel start it gives SUCCESS with hasNext
    // false.
    const QTRXStatus status = protocol_.objectPos();
    hasNext = status == SUCCESS;
    if (status != NO_DOCUMENT) return status;
    if (!startsFromPanel()) return SUCCESS;
  }
  if (const QTRXStatus status = checkStartFromScanner(); status != SUCCESS) return status;
  hasNext = true;
  return protocol_.objectPos();
}

QTRXStatus QTRXSessionImpl::close() {
  return isOpened() ? unlessOutOfMemory([this] { return closeScan(); }) : INVALID_PARAMETER;
}

// The thread is joined first, because it uses the protocol. The release is attempted even if the
// abort fails, and the abort's error takes precedence.
QTRXStatus QTRXSessionImpl::closeScan() {
  keepAlive_.waitTimeoutProtocolThread();
  reader_.reset();
  login_.end();
  const QTRXStatus aborted = protocol_.abort();
  const QTRXStatus released = protocol_.release();
  return aborted != SUCCESS ? aborted : released;
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
