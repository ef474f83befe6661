#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "framework/base/tick_timer.h"
#include "framework/device/device.h"
#include "scan/protocol/inquiry.h"
#include "scan/protocol/replies.h"
#include "scan/protocol/requests.h"
#include "scan/protocol/window.h"
#include "scan/status.h"

namespace KelvaneFramework::QTRXSDK::Inner {

struct Command;

// How long a command is repeated while the device is not ready, and the pause between the tries.
struct Patience {
  std::chrono::milliseconds limit;
  std::chrono::milliseconds pause;
};

enum class InquiryWay : uint32_t { Command, ControlEndpoint };

// Speaks the scan protocol with one device. One thread at a time uses it. Every operation keeps its
// answer as the last status; after a failure a reply holds whatever came back.
class QTRXProtocol {
 public:
  static constexpr Patience kCommandPatience = {std::chrono::seconds(30),
                                                std::chrono::milliseconds(100)};
  static constexpr Patience kReadPatience = {std::chrono::seconds(60),
                                             std::chrono::milliseconds(100)};

  // Both must outlive it.
  QTRXProtocol(Common::SDevice* device, Common::ISCallback* userCallback)
      : device_(device), userCallback_(userCallback) {}

  QTRXStatus getLastStatus() const { return lastStatus_; }

  // SUCCESS or CANCEL.
  QTRXStatus callUserCallback();

  // These three exchange one request for a well-formed reply, which the caller then judges.

  // Repeats while the device answers BUSY, and asks the callback before each try.
  QTRXStatus executeCommand(const QTRXRequest& request, QTRXReply& reply, Patience patience);
  // The same over USB endpoint zero. Wakes a device that sleeps, once.
  QTRXStatus executeEP0Command(const Common::SControlRequest& request, QTRXReply& reply,
                               Patience patience);
  // Cannot be cancelled, and takes BUSY as a reply like any other.
  QTRXStatus executeCommandWithoutCycle(const QTRXRequest& request, QTRXReply& reply);

  QTRXStatus inquiry(InquiryWay way, QTRXInquiryReply& reply);
  QTRXStatus extendedInquiry(InquiryWay way, QTRXExtendedInquiryReply& reply);

  // These also repeat while the scanner's state says "not yet".
  QTRXStatus reserve();
  QTRXStatus exchangePublicKey(const QTRXExchangeKeyRequest& request, QTRXExchangeKeyReply& reply);
  QTRXStatus userAuthentication(const QTRXUserAuthRequest& request, QTRXAuthResult& result);
  QTRXStatus extendedSetParameters(const QTRXSetExtendedWindowRequest& request);
  QTRXStatus setParameters(const QTRXSetWindowRequest& request, QTRXSetWindowReply& reply);
  QTRXStatus objectPos();
  QTRXStatus read(QTRXReadReply& reply);

  // These are sent once.
  QTRXStatus readImage(std::span<uint8_t> block);  // of just the size that READ announced
  QTRXStatus checkStartEvent(const QTRXCheckStartEventRequest& request,
                             uint16_t& waitValue);  // STATUS_BUSY: not yet
  QTRXStatus abort();
  QTRXStatus release();

  // Has no reply. Tries again while the port takes nothing, unless another thread sets `abandoned`.
  QTRXStatus setTimeoutProtocol(const std::atomic<bool>& abandoned = false);

 private:
  QTRXStatus finish(QTRXStatus status) { return lastStatus_ = status; }
  bool userGoesOn(const STickTimer& timer, Patience patience);

  QTRXStatus exchange(const QTRXRequest& request, std::span<uint8_t> reply);
  QTRXStatus doExecuteEP0(const Common::SControlRequest& request, const STickTimer& timer,
                          Patience patience, QTRXReply& reply);
  QTRXStatus wakeUp(const STickTimer& timer, Patience patience);

  QTRXStatus inquire(const char* name, InquiryWay way, Opcode opcode, uint16_t controlValue,
                     QTRXReply& reply);
  QTRXStatus repeat(const Command& command, const QTRXRequest& request, QTRXReply& reply,
                    Patience patience, const auto& judge);
  QTRXStatus sendOnce(const char* name, Opcode opcode);

  Common::SDevice* const device_;
  Common::ISCallback* const userCallback_;
  QTRXStatus lastStatus_ = QTRXStatus::SUCCESS;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
