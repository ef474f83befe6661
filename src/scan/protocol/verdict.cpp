#include "scan/protocol/verdict.h"

#include <chrono>

#include "framework/base/thread.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using namespace std::chrono_literals;
using namespace ScannerState;
using enum QTRXStatus;
using enum QTRXMessageCode;

constexpr Field<uint16_t> kWarmUpTime{6};
constexpr auto kWarmUpUnit = 10ms;
constexpr auto kLongestWarmUp = 45s;

constexpr Verdict endWith(QTRXStatus status) { return {Verdict::Kind::Final, status}; }
constexpr Verdict retryWith(QTRXStatus status) { return {Verdict::Kind::TryAgain, status}; }
constexpr Verdict rejectWith(QTRXStatus status) { return {Verdict::Kind::Rejected, status}; }

constexpr StateRule kIfNoDocument = {kNoDocument, endWith(NO_DOCUMENT)};
constexpr StateRule kIfJammed = {kDocumentJam, endWith(DOCUMENT_JAM)};
constexpr StateRule kIfCoverOpen = {kCoverOpen, endWith(COVER_OPEN)};
constexpr StateRule kIfLocked = {kLocked, endWith(LOCKED)};
constexpr StateRule kIfInvalidArea = {kInvalidArea, endWith(INVALID_AREA)};
constexpr StateRule kIfInsecure = {kSecurityError, endWith(SECURITY_ERROR)};
constexpr StateRule kIfBanknote = {kBanknote, endWith(BANKNOTE)};
constexpr StateRule kIfOverQuota = {kQuotaExceeded, endWith(EXCEEDED_ACCOUNT_QUOTA)};
constexpr StateRule kWaitIfWarmingUp = {kWarmingUp, retryWith(UNKNOWN_ERROR)};
constexpr StateRule kWaitIfBusy = {kBusy, retryWith(BUSY)};
constexpr StateRule kWaitIfNotReady = {kWarmingUp | kBusy, retryWith(BUSY)};
constexpr StateRule kEndIfBusy = {kBusy, endWith(BUSY)};

// Devices may rely on each command's own order.
constexpr StateRule kReserveRules[] = {kWaitIfWarmingUp, kIfNoDocument,  kIfJammed,    kIfCoverOpen,
                                       kIfLocked,        kIfInvalidArea, kIfOverQuota, kWaitIfBusy};
constexpr StateRule kKeyRules[] = {kIfNoDocument, kIfJammed,   kIfCoverOpen, kIfInvalidArea,
                                   kIfLocked,     kIfInsecure, kIfOverQuota, kWaitIfBusy};
constexpr StateRule kLoginRules[] = {kIfNoDocument,  kIfJammed,   kIfCoverOpen, kIfLocked,
                                     kIfInvalidArea, kIfInsecure, kIfOverQuota, kWaitIfBusy};
constexpr StateRule kStartRules[] = {kIfNoDocument,  kIfJammed,    kIfCoverOpen, kIfLocked,
                                     kIfInvalidArea, kIfOverQuota, kEndIfBusy};
constexpr StateRule kWindowRules[] = {kIfNoDocument,  kIfJammed,    kIfCoverOpen,   kIfLocked,
                                      kIfInvalidArea, kIfOverQuota, kWaitIfNotReady};
constexpr StateRule kPaperRules[] = {kIfNoDocument,  kIfJammed,       kIfCoverOpen, kIfLocked,
                                     kIfInvalidArea, kWaitIfNotReady, kIfBanknote,  kIfOverQuota};

Verdict applyRules(const Command& command, uint16_t state) {
  if ((state & kMeaningful) == 0) {
    KF_COMMAND_LOG(command, Error, "ERROR: %ts wrong Scanner State Code (0x%X) [%ts]", command.name,
                   state, QTRXStatusToText(PROTOCOL_ERROR));
    return rejectWith(PROTOCOL_ERROR);
  }
  if ((state & kDone) != 0) return endWith(SUCCESS);
  for (const StateRule& rule : command.rules) {
    if ((state & rule.bits) != 0) return rule.verdict;
  }
  return command.otherwise;
}

Verdict judgeOddCode(const Command& command, const QTRXReply& reply) {
  const char* const code = toText(reply.messageCode());
  if (!command.toleratesOddCode) {
    KF_COMMAND_LOG(command, Error, "ERROR: %ts wrong Message Code (%ts)", command.name, code);
    return rejectWith(PROTOCOL_ERROR);
  }
  if (reply.status() == QTRXProtocolStatus::CHECK_CONDITION) return endWith(SUCCESS);
  KF_SCAN_LOG(Trace, "ERROR: %ts wrong Message Code (%ts) [%ts]", command.name, code,
              QTRXStatusToText(PROTOCOL_ERROR));
  return rejectWith(PROTOCOL_ERROR);
}

Verdict rejectBlockSize(const QTRXReadReply& reply) {
  KF_SCAN_LOG(Trace, "ERROR: READ wrong Data Block Size (%d)", reply.blockSize());
  return rejectWith(UNKNOWN_ERROR);
}

Verdict judgeReadCode(const QTRXReadReply& reply) {
  switch (reply.messageCode()) {
    case STATE:
      return applyRules(kRead, reply.state());
    case LINK_BLOCK:
    case END_BLOCK: {
      const bool empty = reply.blockSize() <= QTRXReadReply::kLargestEmptyBlock;
      const bool hasLines = reply.horizontalSize() != 0 || reply.verticalSize() != 0;
      return empty && hasLines ? rejectBlockSize(reply) : endWith(SUCCESS);
    }
    case NO_CODE:
      if (reply.status() != QTRXProtocolStatus::CHECK_CONDITION) return endWith(SUCCESS);
      KF_SCAN_LOG(Trace, "ERROR: Protocol error: status is CHECK_CONDITION, msg is NO_CODE");
      return rejectWith(PROTOCOL_ERROR);
    default:
      return judgeOddCode(kRead, reply);
  }
}

}  // namespace

constexpr Command kReserve = {.name = "RESERVE",
                              .rules = kReserveRules,
                              .otherwise = retryWith(UNKNOWN_ERROR),
                              .toleratesOddCode = true,
                              .namesDeviceCancel = false};
constexpr Command kExchangePublicKey = {.name = "EXCHANGE PUBLIC KEY",
                                        .rules = kKeyRules,
                                        .otherwise = retryWith(PROTOCOL_ERROR),
                                        .toleratesOddCode = true};
constexpr Command kUserAuthentication = {.name = "USER AUTHENTICATION",
                                         .rules = kLoginRules,
                                         .otherwise = retryWith(PROTOCOL_ERROR),
                                         .toleratesOddCode = true};
constexpr Command kCheckStartEvent = {.name = "CHECK START EVENT",
                                      .rules = kStartRules,
                                      .otherwise = endWith(PROTOCOL_ERROR),
                                      .toleratesOddCode = true};
constexpr Command kSetExtendedWindow = {.name = "SET EXTENDED WINDOW PARAMETERS",
                                        .rules = kWindowRules,
                                        .otherwise = retryWith(PROTOCOL_ERROR),
                                        .reported = Command::Reported::OfTheExchange};
constexpr Command kSetWindow = {.name = "SET WINDOW PARAMETERS",
                                .rules = kWindowRules,
                                .otherwise = retryWith(PROTOCOL_ERROR),
                                .namesDeviceCancel = false,
                                .reported = Command::Reported::All,
                                .prominent = true};
constexpr Command kObjectPosition = {.name = "OBJECT POSITION",
                                     .rules = kPaperRules,
                                     .otherwise = retryWith(PROTOCOL_ERROR),
                                     .reported = Command::Reported::All};
constexpr Command kRead = {
    .name = "READ", .rules = kPaperRules, .otherwise = retryWith(UNKNOWN_ERROR)};

Verdict judgeState(const Command& command, const QTRXReply& reply) {
  const bool good =
      reply.status() == QTRXProtocolStatus::GOOD && (reply.state() & kMeaningful) != 0;
  return good ? endWith(SUCCESS) : applyRules(command, reply.state());
}

Verdict judgeReply(const Command& command, const QTRXReply& reply) {
  if (reply.messageCode() == NO_CODE) return endWith(SUCCESS);
  return reply.messageCode() == STATE ? judgeState(command, reply) : judgeOddCode(command, reply);
}

Verdict judgeReserve(const QTRXReply& reply) {
  if (reply.status() == QTRXProtocolStatus::GOOD) {
    if (reply.messageCode() != NO_CODE) {
      KF_SCAN_LOG(Trace,
                  "WARNING: RESERVE status code is GOOD but Message Code is not No Message (%#x)",
                  reply.messageCode());
    }
    return endWith(SUCCESS);
  }
  if (reply.messageCode() == STATE && reply.state() == kWarmingUp) {
    const std::chrono::milliseconds warmUp = reply.get(kWarmUpTime) * kWarmUpUnit;
    if (warmUp > kLongestWarmUp) {
      KF_SCAN_LOG(Trace, "ERROR: RESERVE wrong Warm-Up time (%d > 45 sec) [%ts]", warmUp,
                  QTRXStatusToText(UNKNOWN_ERROR));
      return rejectWith(UNKNOWN_ERROR);
    }
    SThread::sleep(warmUp / 2);
  }
  return judgeReply(kReserve, reply);
}

Verdict judgeSetWindow(const QTRXSetWindowRequest& request, const QTRXSetWindowReply& reply) {
  if (reply.messageCode() != PARAMS && reply.messageCode() != PARAMS_PREVIEW) {
    return judgeReply(kSetWindow, reply);
  }
  return reply.agreesWith(request) ? endWith(SUCCESS) : rejectWith(PROTOCOL_ERROR);
}

Verdict judgeRead(const QTRXReadReply& reply) {
  const Verdict verdict = judgeReadCode(reply);
  const bool tooLarge =
      verdict.status == SUCCESS && reply.blockSize() > QTRXReadReply::kLargestBlock;
  return tooLarge ? rejectBlockSize(reply) : verdict;
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
