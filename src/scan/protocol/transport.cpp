// The part of QTRXProtocol that moves frames and knows nothing of what they mean.

#include <algorithm>
#include <utility>

#include "framework/base/thread.h"
#include "framework/device/mps_mode_detector.h"
#include "scan/log.h"
#include "scan/protocol/protocol.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using namespace std::chrono_literals;
using Common::SDevicePortStatus;
using Common::SMpsModeDetector;

constexpr auto kControlTimeout = 5s;
constexpr Common::SControlRequest kWakeUpRequest = {.requestType = 0xC1, .request = 0x99};
constexpr bool kWithRetries = true;

// What doExecuteEP0 answers when it has woken the device in place of getting a reply.
constexpr QTRXStatus kJustWoken = QTRXStatus::BUSY;

QTRXStatus statusOf(SDevicePortStatus status) {
  switch (status) {
    case SDevicePortStatus::SUCCESS:
      return QTRXStatus::SUCCESS;
    case SDevicePortStatus::MISUSE:
      return QTRXStatus::INVALID_PARAMETER;
    case SDevicePortStatus::NOT_SUPPORTED:
      return QTRXStatus::NOT_SUPPORTED;
    case SDevicePortStatus::ACCESS_ERROR:
      return QTRXStatus::DEVICE_ACCESS_ERROR;
    case SDevicePortStatus::TIMEOUT:
      return QTRXStatus::DEVICE_TIMEOUT;
    case SDevicePortStatus::IO_ERROR:
      return QTRXStatus::DEVICE_IO_ERROR;
    default:
      return QTRXStatus::UNKNOWN_ERROR;
  }
}

// A device, unlike a port, answers CORRUPTED only when a callback has stopped it.
const char* textOf(SDevicePortStatus status) {
  return status == SDevicePortStatus::CORRUPTED ? "CANCEL" : SDevicePortStatusToText(status);
}

// Which of the two decides when a reply has both the cancel bit and a wrong length.
enum class Precedence { Length, Cancel };

// Every check is made, and a later finding replaces an earlier one. BUSY is left to the caller.
QTRXStatus checkFrame(const QTRXReply& reply, Precedence precedence) {
  QTRXStatus status = QTRXStatus::SUCCESS;
  if (reply.startCode() != Frame::kStartCode) {
    KF_SCAN_LOG(Trace, "ERROR: wrong Start of Packet Code (%02xH)!", reply.startCode());
    status = QTRXStatus::PROTOCOL_ERROR;
  }
  if (const char* name = toText(reply.status()); *name == 0) {
    KF_SCAN_LOG(Trace, "ERROR: wrong Status Code (%ts)!", name);
    status = QTRXStatus::PROTOCOL_ERROR;
  }
  const bool wrongLength = reply.length() != reply.expectedLength();
  if (wrongLength) {
    KF_SCAN_LOG(Trace, "ERROR: wrong Packet Length (%d)!", reply.length());
    status = QTRXStatus::UNKNOWN_ERROR;
  }
  const bool cancelled = (uint8_t(reply.status()) & uint8_t(QTRXProtocolStatus::CANCEL)) != 0;
  if (cancelled && (!wrongLength || precedence == Precedence::Cancel)) status = QTRXStatus::CANCEL;

  if (reply.status() == QTRXProtocolStatus::SCANNER_IN_USE) return QTRXStatus::BUSY;
  if (reply.status() == QTRXProtocolStatus::NOT_SUPPORT) return QTRXStatus::NOT_SUPPORTED_BY_DEVICE;
  return status;
}

// Holds a wake-up to the time limit of the request that it interrupts, and tells why it stopped.
class MpsCallback : public Common::ISCallback {
 public:
  MpsCallback(Common::ISCallback& user, const STickTimer& timer, std::chrono::milliseconds limit)
      : user_(user), timer_(timer), limit_(limit) {}

  bool invoke(const Common::SCallbackProgress*) override {
    const Common::SCallbackProgress progress = {timer_.elapsed(), limit_};
    outOfTime_ = progress.elapsed >= limit_;
    stoppedByUser_ = !outOfTime_ && !user_.invoke(&progress);
    return !outOfTime_ && !stoppedByUser_;
  }

  bool stoppedByUser() const { return stoppedByUser_; }
  bool outOfTime() const { return outOfTime_; }

 private:
  Common::ISCallback& user_;
  const STickTimer& timer_;
  const std::chrono::milliseconds limit_;
  bool stoppedByUser_ = false;
  bool outOfTime_ = false;
};

}  // namespace

bool QTRXProtocol::userGoesOn(const STickTimer& timer, Patience patience) {
  const Common::SCallbackProgress progress = {timer.elapsed(), patience.limit};
  return userCallback_->invoke(&progress);
}

QTRXStatus QTRXProtocol::callUserCallback() {
  const Common::SCallbackProgress none;
  if (userCallback_->invoke(&none)) return finish(QTRXStatus::SUCCESS);
  KF_SCAN_LOG(Trace, "[WARNING] Operation canceled by callback [CANCEL]");
  return finish(QTRXStatus::CANCEL);
}

QTRXStatus QTRXProtocol::exchange(const QTRXRequest& request, std::span<uint8_t> reply) {
  const Common::SDeviceBuffer buffers[] = {request.bytes()};
  uint32_t count = 0;
  return statusOf(device_->writeRead(buffers, reply, count, kWithRetries));
}

QTRXStatus QTRXProtocol::executeCommand(const QTRXRequest& request, QTRXReply& reply,
                                        Patience patience) {
  QTRXStatus status = QTRXStatus::UNKNOWN_ERROR;
  for (const STickTimer timer; !timer.isExpired(patience.limit); SThread::sleep(patience.pause)) {
    if (!userGoesOn(timer, patience)) return finish(QTRXStatus::CANCEL);
    status = exchange(request, reply.bytes());
    if (status != QTRXStatus::SUCCESS) break;
    status = checkFrame(reply, Precedence::Length);
    if (reply.status() != QTRXProtocolStatus::BUSY) break;
    status = QTRXStatus::BUSY;
  }
  return finish(status);
}

QTRXStatus QTRXProtocol::executeCommandWithoutCycle(const QTRXRequest& request, QTRXReply& reply) {
  const QTRXStatus status = exchange(request, reply.bytes());
  return finish(status == QTRXStatus::SUCCESS ? checkFrame(reply, Precedence::Cancel) : status);
}

QTRXStatus QTRXProtocol::executeEP0Command(const Common::SControlRequest& request, QTRXReply& reply,
                                           Patience patience) {
  QTRXStatus status = QTRXStatus::UNKNOWN_ERROR;
  bool wokenBefore = false;
  for (const STickTimer timer; !timer.isExpired(patience.limit); SThread::sleep(patience.pause)) {
    if (!userGoesOn(timer, patience)) return finish(QTRXStatus::CANCEL);
    status = doExecuteEP0(request, timer, patience, reply);
    if (status == kJustWoken) {
      status = QTRXStatus::UNKNOWN_ERROR;
      if (std::exchange(wokenBefore, true)) break;
      continue;
    }
    if (status != QTRXStatus::SUCCESS) break;
    status = checkFrame(reply, Precedence::Length);
    if (reply.status() != QTRXProtocolStatus::BUSY) break;
    status = QTRXStatus::BUSY;
  }
  return finish(status);
}

QTRXStatus QTRXProtocol::doExecuteEP0(const Common::SControlRequest& request,
                                      const STickTimer& timer, Patience patience,
                                      QTRXReply& reply) {
  const std::span<uint8_t> room = reply.bytes();
  uint32_t count = 0;
  const SDevicePortStatus status =
      device_->requestOnEndPointZero(request, room, count, kControlTimeout, kWithRetries);
  if (status != SDevicePortStatus::SUCCESS) {
    KF_SCAN_LOG(Trace, "ERROR: doExecuteEP0: error, %ts", textOf(status));
    return statusOf(status);
  }

  const auto answer = room.first(std::min<size_t>(count, room.size()));
  if (SMpsModeDetector::isMpsModeAnswer(answer)) {
    KF_SCAN_LOG(Trace, "WARNING: doExecuteEP0: MPS-MODE detected");
    return wakeUp(timer, patience);
  }
  if (SMpsModeDetector::isNotSupportedAnswer(answer)) {
    KF_SCAN_LOG(Trace, "ERROR: doExecuteEP0: device doesn't support EP0 requests");
    return QTRXStatus::NOT_SUPPORTED;
  }
  if (count != room.size()) {
    KF_SCAN_LOG(Trace, "ERROR: doExecuteEP0: response size is not equal to processed size");
    return QTRXStatus::UNKNOWN_ERROR;
  }
  return QTRXStatus::SUCCESS;
}

QTRXStatus QTRXProtocol::wakeUp(const STickTimer& timer, Patience patience) {
  MpsCallback callback(*userCallback_, timer, patience.limit);
  const SDevicePortStatus status = SMpsModeDetector(device_, kWakeUpRequest).wakeUP(&callback);
  if (status == SDevicePortStatus::SUCCESS) {
    KF_SCAN_LOG(Trace, "SUCCESS: doExecuteEP0: Device left MPS mode");
    return kJustWoken;
  }
  if (callback.stoppedByUser()) {
    KF_SCAN_LOG(Trace, "WARNING: doExecuteEP0: wake-up is canseled by user");
    return QTRXStatus::CANCEL;
  }
  if (callback.outOfTime()) {
    KF_SCAN_LOG(Trace, "ERROR: doExecuteEP0: device sleep and cannot be wake-up");
    return QTRXStatus::UNKNOWN_ERROR;
  }
  KF_SCAN_LOG(Trace, "ERROR: doExecuteEP0: error during wake-up, %ts", textOf(status));
  return statusOf(status);
}

QTRXStatus QTRXProtocol::setTimeoutProtocol(const std::atomic<bool>& abandoned) {
  const QTRXRequest request(Opcode::TimeoutProtocol);
  const Common::SDeviceBuffer buffers[] = {request.bytes()};
  const Patience patience = kCommandPatience;
  for (const STickTimer timer; !timer.isExpired(patience.limit) && !abandoned;
       SThread::sleep(patience.pause)) {
    if (!userGoesOn(timer, patience)) {
      KF_SCAN_LOG(Trace, "WARNING: TIMEOUT PROTOCOL canceled by callback [CANCEL]");
      return finish(QTRXStatus::CANCEL);
    }
    uint32_t written = 0;
    const SDevicePortStatus status = device_->write(buffers, written, kWithRetries);
    if (status == SDevicePortStatus::SUCCESS && written == request.bytes().size()) {
      KF_SCAN_LOG(Trace, "SUCCESS: TIMEOUT PROTOCOL");
      return finish(QTRXStatus::SUCCESS);
    }
    // The device would take the start of a second frame for the rest of this one.
    if (written != 0) break;
  }
  KF_SCAN_LOG(Trace, "ERROR: TIMEOUT PROTOCOL [%ts]", QTRXStatusToText(QTRXStatus::UNKNOWN_ERROR));
  return finish(QTRXStatus::UNKNOWN_ERROR);
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
