// The part of QTRXProtocol that carries out each command and reports how it went.

#include "framework/base/thread.h"
#include "scan/names.h"
#include "scan/protocol/inquiry_dump.h"
#include "scan/protocol/protocol.h"
#include "scan/protocol/verdict.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using enum QTRXStatus;
using Reported = Command::Reported;

constexpr uint8_t kInquiryRequestType = 0xC1;  // from the device, vendor's own, of the interface
constexpr uint8_t kInquiryRequest = 0xA8;
constexpr uint16_t kInquiryValue = 0;
constexpr uint16_t kExtendedInquiryValue = 0x100;

constexpr Field<uint16_t> kStartWaitValue{9};
constexpr Field<uint8_t> kLoginResult{9};

const char* toText(QTRXAuthResult result) {
  static constexpr const char* kNames[] = {"SUCCESS", "INVALID_ID", "INVALID_PASSWORD",
                                           "NO_PERMISSION", "INSUFFICIENT_QUOTA"};
  return nameOf(result, kNames,
                result == QTRXAuthResult::AUTHENTICATION_ERROR ? "AUTHENTICATION_ERROR" : "");
}

QTRXStatus report(const Command& command, QTRXStatus status) {
  if (status == SUCCESS) {
    KF_COMMAND_LOG(command, Info, "SUCCESS: %ts", command.name);
  } else {
    KF_COMMAND_LOG(command, Info, "ERROR: %ts [%ts]", command.name, QTRXStatusToText(status));
  }
  return status;
}

QTRXStatus reportStop(const Command& command) {
  KF_COMMAND_LOG(command, Info, "WARNING: %ts canceled by callback [CANCEL]", command.name);
  return command.reported == Reported::All ? report(command, CANCEL) : CANCEL;
}

QTRXStatus reportFailedExchange(const Command& command, QTRXStatus status) {
  if (status != CANCEL || !command.namesDeviceCancel) return report(command, status);
  KF_SCAN_LOG(Trace, "WARNING: %ts operation canceled by device", command.name);
  return status;
}

QTRXStatus reportVerdict(const Command& command, Verdict verdict) {
  const bool unexplained = verdict.kind != Verdict::Kind::Rejected;
  const bool reported = verdict.status == SUCCESS || command.reported == Reported::All ||
                        (command.reported == Reported::Unexplained && unexplained);
  return reported ? report(command, verdict.status) : verdict.status;
}

}  // namespace

QTRXStatus QTRXProtocol::repeat(const Command& command, const QTRXRequest& request,
                                QTRXReply& reply, Patience patience, const auto& judge) {
  const STickTimer timer;
  Verdict verdict{};
  do {
    if (!userGoesOn(timer, patience)) return finish(reportStop(command));
    const QTRXStatus status = executeCommand(request, reply, patience);
    if (status != SUCCESS) return finish(reportFailedExchange(command, status));
    verdict = judge();
    if (verdict.kind != Verdict::Kind::TryAgain) break;
    SThread::sleep(patience.pause);
  } while (!timer.isExpired(patience.limit));
  return finish(reportVerdict(command, verdict));
}

QTRXStatus QTRXProtocol::inquire(const char* name, InquiryWay way, Opcode opcode,
                                 uint16_t controlValue, QTRXReply& reply) {
  if (way != InquiryWay::Command && way != InquiryWay::ControlEndpoint) {
    KF_SCAN_LOG(Trace, "ERROR: %ts [INVALID_PARAMETER]", name);
    return finish(INVALID_PARAMETER);
  }
  const bool byCommand = way == InquiryWay::Command;
  const QTRXStatus status =
      byCommand ? executeCommand(QTRXRequest(opcode), reply, kCommandPatience)
                : executeEP0Command({kInquiryRequestType, kInquiryRequest, controlValue}, reply,
                                    kCommandPatience);
  const char* const road = byCommand ? "" : " EP0";
  if (status == CANCEL) {
    KF_SCAN_LOG(Trace, "WARNING: %ts%ts operation canceled by device", name, road);
    return status;
  }
  if (status != SUCCESS) {
    KF_SCAN_LOG(Trace, "ERROR: %ts%ts standard [%ts]", name, road, QTRXStatusToText(status));
    return status;
  }
  KF_SCAN_LOG(Trace, "SUCCESS: %ts%ts standard", name, road);

  const QTRXMessageCode code = reply.messageCode();
  if (code == QTRXMessageCode::INFO || code == QTRXMessageCode::NO_CODE) return status;
  KF_SCAN_LOG(Trace, "ERROR: %ts means of NO_CODE code is not understandable [%ts]", name,
              QTRXStatusToText(PROTOCOL_ERROR));
  return finish(PROTOCOL_ERROR);
}

QTRXStatus QTRXProtocol::inquiry(InquiryWay way, QTRXInquiryReply& reply) {
  const QTRXStatus status = inquire("INQUIRY", way, Opcode::Inquiry, kInquiryValue, reply);
  if (status == SUCCESS && reply.messageCode() == QTRXMessageCode::INFO) {
    CheckAndDumpInquiryResponse(reply);
  }
  return status;
}

QTRXStatus QTRXProtocol::extendedInquiry(InquiryWay way, QTRXExtendedInquiryReply& reply) {
  const QTRXStatus status =
      inquire("EXTENDED INQUIRY", way, Opcode::ExtendedInquiry, kExtendedInquiryValue, reply);
  if (status == SUCCESS && reply.messageCode() == QTRXMessageCode::INFO) {
    CheckAndDumpExtendedInquiryResponse(reply);
  }
  return status;
}

QTRXStatus QTRXProtocol::reserve() {
  QTRXReply reply(QTRXReply::kShort);
  return repeat(kReserve, QTRXRequest(Opcode::Reserve), reply, kCommandPatience,
                [&] { return judgeReserve(reply); });
}

QTRXStatus QTRXProtocol::exchangePublicKey(const QTRXExchangeKeyRequest& request,
                                           QTRXExchangeKeyReply& reply) {
  return repeat(kExchangePublicKey, request, reply, kCommandPatience,
                [&] { return judgeReply(kExchangePublicKey, reply); });
}

QTRXStatus QTRXProtocol::userAuthentication(const QTRXUserAuthRequest& request,
                                            QTRXAuthResult& result) {
  result = QTRXAuthResult::INVALID_ID;
  QTRXReply reply(QTRXReply::kLong);
  const QTRXStatus status = repeat(kUserAuthentication, request, reply, kCommandPatience,
                                   [&] { return judgeReply(kUserAuthentication, reply); });
  if (status == SUCCESS) {
    result = QTRXAuthResult(reply.get(kLoginResult));
    KF_SCAN_LOG(Trace, "INFO: USER AUTHENTICATION: result [%ts]", toText(result));
  }
  return status;
}

QTRXStatus QTRXProtocol::extendedSetParameters(const QTRXSetExtendedWindowRequest& request) {
  request.log();
  QTRXReply reply(QTRXReply::kLong);
  return repeat(kSetExtendedWindow, request, reply, kCommandPatience,
                [&] { return judgeReply(kSetExtendedWindow, reply); });
}

QTRXStatus QTRXProtocol::setParameters(const QTRXSetWindowRequest& request,
                                       QTRXSetWindowReply& reply) {
  request.log();
  const QTRXStatus status = repeat(kSetWindow, request, reply, kCommandPatience,
                                   [&] { return judgeSetWindow(request, reply); });
  if (status == SUCCESS) reply.log();
  return status;
}

QTRXStatus QTRXProtocol::objectPos() {
  QTRXReply reply(QTRXReply::kShort);
  return repeat(kObjectPosition, QTRXRequest(Opcode::ObjectPosition), reply, kCommandPatience,
                [&] { return judgeState(kObjectPosition, reply); });
}

QTRXStatus QTRXProtocol::read(QTRXReadReply& reply) {
  const QTRXStatus status = repeat(kRead, QTRXRequest(Opcode::Read), reply, kReadPatience,
                                   [&] { return judgeRead(reply); });
  const QTRXMessageCode code = reply.messageCode();
  if (status == SUCCESS &&
      (code == QTRXMessageCode::LINK_BLOCK || code == QTRXMessageCode::END_BLOCK)) {
    KF_SCAN_LOG(Trace,
                "READ: Image parameters:\n"
                "    image size: %d (%#x)\n"
                "    vert size:  %d (%#x)\n"
                "    horz size:  %d (%#x)",
                reply.blockSize(), reply.blockSize(), reply.verticalSize(), reply.verticalSize(),
                reply.horizontalSize(), reply.horizontalSize());
  }
  return status;
}

QTRXStatus QTRXProtocol::readImage(std::span<uint8_t> block) {
  return finish(report({.name = "READ IMAGE"}, exchange(QTRXRequest(Opcode::ReadImage), block)));
}

QTRXStatus QTRXProtocol::checkStartEvent(const QTRXCheckStartEventRequest& request,
                                         uint16_t& waitValue) {
  waitValue = 0;
  QTRXReply reply(QTRXReply::kLong);
  const QTRXStatus status = executeCommandWithoutCycle(request, reply);
  if (status == CANCEL) {
    KF_SCAN_LOG(Trace, "SUCCESS: CHECK START EVENT canceled by device [CANCEL]");
    return status;
  }
  if (status != SUCCESS) return report(kCheckStartEvent, status);

  waitValue = reply.get(kStartWaitValue);
  const Verdict verdict = judgeReply(kCheckStartEvent, reply);
  if (verdict.kind != Verdict::Kind::Rejected && reply.status() == QTRXProtocolStatus::BUSY) {
    KF_SCAN_LOG(Trace, "WARNING: CHECK START EVENT wait [STATUS_BUSY]");
    return finish(STATUS_BUSY);
  }
  return finish(reportVerdict(kCheckStartEvent, verdict));
}

QTRXStatus QTRXProtocol::sendOnce(const char* name, Opcode opcode) {
  QTRXReply reply(QTRXReply::kShort);
  return report({.name = name}, executeCommandWithoutCycle(QTRXRequest(opcode), reply));
}

QTRXStatus QTRXProtocol::abort() { return sendOnce("ABORT", Opcode::Abort); }

QTRXStatus QTRXProtocol::release() { return sendOnce("RELEASE", Opcode::Release); }

}  // namespace KelvaneFramework::QTRXSDK::Inner
