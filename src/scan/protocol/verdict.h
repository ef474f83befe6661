// What a well-formed reply means for the command that it answers.
#pragma once

#include <cstdint>
#include <span>

#include "scan/log.h"
#include "scan/protocol/replies.h"
#include "scan/protocol/window.h"
#include "scan/status.h"

// Logs at `level` for a prominent command, and as a trace for the others.
#define KF_COMMAND_LOG(command, level, ...) \
  do {                                      \
    if ((command).prominent) {              \
      KF_SCAN_LOG(level, __VA_ARGS__);      \
    } else {                                \
      KF_SCAN_LOG(Trace, __VA_ARGS__);      \
    }                                       \
  } while (false)

namespace KelvaneFramework::QTRXSDK::Inner {

struct [[nodiscard]] Verdict {
  enum class Kind {
    Final,
    TryAgain,  // the status holds if the time runs out
    Rejected,  // the reply makes no sense, and the log already says why
  };

  Kind kind;
  QTRXStatus status;
};

struct StateRule {
  uint16_t bits;
  Verdict verdict;
};

// What sets one command apart from the others.
struct Command {
  // Which failures the line "ERROR: <name> [<status>]" reports.
  enum class Reported { Unexplained, All, OfTheExchange };

  const char* name;
  std::span<const StateRule> rules;  // the first that has a bit of the state decides
  Verdict otherwise;
  bool toleratesOddCode = false;  // any message code is success under CHECK_CONDITION
  bool namesDeviceCancel = true;
  Reported reported = Reported::Unexplained;
  bool prominent = false;
};

extern const Command kReserve;
extern const Command kExchangePublicKey;
extern const Command kUserAuthentication;
extern const Command kCheckStartEvent;
extern const Command kSetExtendedWindow;
extern const Command kSetWindow;
extern const Command kObjectPosition;
extern const Command kRead;

// By the message code: NO_CODE is success, and STATE is judged by judgeState.
Verdict judgeReply(const Command& command, const QTRXReply& reply);

// By the scanner state, whatever the message code. Under the status GOOD any state is success.
Verdict judgeState(const Command& command, const QTRXReply& reply);

// Sleeps through half of a warm-up that the reply announces.
Verdict judgeReserve(const QTRXReply& reply);

Verdict judgeSetWindow(const QTRXSetWindowRequest& request, const QTRXSetWindowReply& reply);
Verdict judgeRead(const QTRXReadReply& reply);

}  // namespace KelvaneFramework::QTRXSDK::Inner
