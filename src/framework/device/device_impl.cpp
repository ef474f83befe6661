#include "framework/device/device_impl.h"

#include <algorithm>
#include <utility>

#include "framework/base/thread.h"
#include "framework/log/logger.h"

namespace KelvaneFramework::Common::Inner {
namespace {

using std::chrono::milliseconds;
using enum SDevicePortStatus;

constexpr char kOpen[] = "KelvaneFramework::Common::SDevice::open";
constexpr char kWrite[] = "KelvaneFramework::Common::SDevice::write";
constexpr char kWriteRead[] = "KelvaneFramework::Common::SDevice::writeRead";
constexpr char kRequest[] = "KelvaneFramework::Common::SDevice::requestOnEndPointZero";
constexpr char kSetRetryCount[] = "KelvaneFramework::Common::SDevice::setErrorRetryCount";

// The time limit of a portion for which the description gives none.
constexpr milliseconds kPortionBaseTime{5000};
constexpr size_t kSlowestBytesPerMs = 50;

milliseconds portionTimeout(milliseconds given, size_t size) {
  return given.count() != 0 ? given : kPortionBaseTime + milliseconds(size / kSlowestBytesPerMs);
}

// A device keeps CORRUPTED to say that its callback has stopped it.
SDevicePortStatus deviceStatus(SDevicePortStatus portStatus) {
  if (portStatus == CORRUPTED) return IO_ERROR;
  return portStatus < CORRUPTED ? portStatus : UNKNOWN;
}

struct Attempt {
  SDevicePortStatus status;
  bool logged = false;  // the failure has had a message of its own
};

size_t sizeOf(std::span<const SDeviceBuffer> buffers) {
  size_t size = 0;
  for (const SDeviceBuffer& buffer : buffers) size += buffer.size();
  return size;
}

}  // namespace

SDevicePortStatus SDeviceImpl::open(const ISDeviceInfo& info) {
  if (isOpen()) return SUCCESS;
  close();
  port_ = info.createPort();
  if (!port_) return UNKNOWN;

  parameters_ = info.openParameters;
  KF_LOG_AS(kOpen, kLogDevice, Trace,
            "Open parameters:\n  write timeout (ms): %d\n  read timeout (ms): %d\n"
            "  pause between write and read (ms): %d\n  whole timeout (ms): %d\n"
            "  retry pause (ms): %d\n  retry count: %d\n  data portion size (b): %d",
            parameters_.writeTimeout, parameters_.readTimeout, parameters_.writeReadPause,
            parameters_.wholeTimeout, parameters_.retryPause, parameters_.retryCount,
            parameters_.dataPortionSize);
  const SDevicePortStatus status = port_->open();
  if (status != SUCCESS) close();
  return deviceStatus(status);
}

bool SDeviceImpl::close() {
  broken_ = false;
  if (!port_) return true;
  const bool closed = port_->close();
  const bool released = std::exchange(port_, nullptr)->release();
  parameters_ = {};
  return closed && released;
}

// Calls `attempt` until `isDone()` or a failure, each time after `announce()` has logged what is
// left, even if the time is up. A timeout is tried again, as often as the transfer allows since the
// last success.
SDevicePortStatus SDeviceImpl::repeat(Transfer& transfer, const char* kind, auto isDone,
                                      auto announce, auto attempt) {
  SDevicePortStatus status = SUCCESS;
  uint32_t retriesLeft = transfer.retries;
  while (!isDone()) {
    announce();
    if (transfer.timer.isExpired(parameters_.wholeTimeout)) {
      status = TIMEOUT;
      break;
    }
    if (!mayGoOn(transfer, status)) return CORRUPTED;
    if (status != SUCCESS) SThread::sleep(parameters_.retryPause);

    const Attempt result = attempt();
    status = result.status;
    if (status == SUCCESS) {
      retriesLeft = transfer.retries;
    } else if (status == TIMEOUT) {
      KF_LOG_AS(transfer.operation, kLogDevice, Trace, "DEVICE %s: error: %ts", kind,
                SDevicePortStatusToText(status));
      if (retriesLeft-- == 0) break;
    } else {
      if (!result.logged) {
        KF_LOG_AS(transfer.operation, kLogDevice, Trace, "DEVICE %s: unrecoverable error: %ts",
                  kind, SDevicePortStatusToText(status));
      }
      break;
    }
  }
  const bool goOn = mayGoOn(transfer, status);
  if (status == CORRUPTED) {
    close();
    broken_ = true;
  }
  return goOn ? deviceStatus(status) : CORRUPTED;
}

SDevicePortStatus SDeviceImpl::write(std::span<const SDeviceBuffer> buffers, uint32_t& written,
                                     bool withRetries) {
  if (readiness() != SUCCESS) return readiness();
  Transfer transfer = beginTransfer(kWrite, sizeOf(buffers), withRetries);
  const SDevicePortStatus status = write(buffers, transfer);
  written = transfer.bytesDone;
  return status;
}

SDevicePortStatus SDeviceImpl::writeRead(std::span<const SDeviceBuffer> buffers,
                                         std::span<uint8_t> reply, uint32_t& received,
                                         bool withRetries) {
  if (readiness() != SUCCESS) return readiness();
  Transfer transfer = beginTransfer(kWriteRead, sizeOf(buffers) + reply.size(), withRetries);
  if (const SDevicePortStatus status = write(buffers, transfer); status != SUCCESS) return status;
  const uint32_t written = transfer.bytesDone;

  SThread::sleep(parameters_.writeReadPause);
  const SDevicePortStatus status = read(reply, transfer);
  received = transfer.bytesDone - written;
  return status == SUCCESS && received != reply.size() ? UNKNOWN : status;
}

SDevicePortStatus SDeviceImpl::requestOnEndPointZero(const SControlRequest& request,
                                                     std::span<uint8_t> data, uint32_t& transferred,
                                                     milliseconds timeout, bool withRetries) {
  if (readiness() != SUCCESS) return readiness();
  Transfer transfer = beginTransfer(kRequest, data.size(), withRetries);
  bool answered = false;
  const auto attempt = [&]() -> Attempt {
    uint32_t done = 0;
    const SDevicePortStatus status = port_->requestOnEndpointZero(request, data, done, timeout);
    answered = status == SUCCESS;
    if (answered) transferred = transfer.bytesDone = done;
    return {status};
  };
  return repeat(
      transfer, "EP0 request", [&] { return answered; }, [] {}, attempt);
}

bool SDeviceImpl::setErrorRetryCount(uint32_t count) {
  KF_LOG_AS(kSetRetryCount, kLogDevice, Trace, "Retry count change: %d -> %d",
            parameters_.retryCount, count);
  parameters_.retryCount = count;
  return true;
}

SDevicePortStatus SDeviceImpl::readiness() const {
  if (broken_) return IO_ERROR;
  return isOpen() ? SUCCESS : MISUSE;
}

SDeviceImpl::Transfer SDeviceImpl::beginTransfer(const char* operation, size_t bytesInAll,
                                                 bool withRetries) const {
  return {.operation = operation,
          .retries = withRetries ? parameters_.retryCount : 0,
          .bytesInAll = uint32_t(bytesInAll)};
}

SDevicePortStatus SDeviceImpl::write(std::span<const SDeviceBuffer> buffers, Transfer& transfer) {
  if (buffers.empty()) return SUCCESS;
  size_t current = 0;
  size_t offset = 0;
  const auto announce = [&] {
    KF_LOG_AS(transfer.operation, kLogDevice, Trace,
              "DEVICE WRITE: buffer = %d, remaining size = %d", current,
              buffers[current].size() - offset);
  };
  const auto attempt = [&]() -> Attempt {
    const SDeviceBuffer rest = buffers[current].subspan(offset);
    const size_t portion = std::min<size_t>(rest.size(), parameters_.dataPortionSize);
    uint32_t done = 0;
    const SDevicePortStatus status =
        port_->write(rest.first(portion), done, portionTimeout(parameters_.writeTimeout, portion));
    if (status != SUCCESS) return {status};
    if (done == 0 && portion != 0) {
      KF_LOG_AS(transfer.operation, kLogDevice, Trace,
                "DEVICE WRITE: port didn't process data, unexpected behavior");
      return {UNKNOWN, true};
    }
    transfer.bytesDone += done;
    offset += done;
    if (offset >= buffers[current].size()) {
      ++current;
      offset = 0;
    }
    return {SUCCESS};
  };
  return repeat(
      transfer, "WRITE", [&] { return current == buffers.size(); }, announce, attempt);
}

SDevicePortStatus SDeviceImpl::read(std::span<uint8_t> buffer, Transfer& transfer) {
  const auto announce = [&] {
    KF_LOG_AS(transfer.operation, kLogDevice, Trace, "DEVICE READ: remaining size = %d",
              buffer.size());
  };
  const auto attempt = [&]() -> Attempt {
    const size_t portion = std::min<size_t>(buffer.size(), parameters_.dataPortionSize);
    uint32_t done = 0;
    const SDevicePortStatus status =
        port_->read(buffer.first(portion), done, portionTimeout(parameters_.readTimeout, portion));
    if (status != SUCCESS) return {status};
    if (done == 0) {
      KF_LOG_AS(transfer.operation, kLogDevice, Trace,
                "DEVICE READ: port returned EOF, unexpected behavior");
      return {UNKNOWN, true};
    }
    transfer.bytesDone += done;
    buffer = buffer.subspan(std::min<size_t>(done, buffer.size()));
    return {SUCCESS};
  };
  return repeat(
      transfer, "READ", [&] { return buffer.empty(); }, announce, attempt);
}

bool SDeviceImpl::mayGoOn(const Transfer& transfer, SDevicePortStatus status) const {
  return !callback_ || callback_->onProgress(status, transfer.bytesDone, transfer.bytesInAll,
                                             transfer.timer.elapsed(), parameters_.wholeTimeout);
}

}  // namespace KelvaneFramework::Common::Inner
