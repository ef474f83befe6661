/*
 * Opens, connects and uses sockets so that no wait outlasts its time limit. A transfer first waits
 * until the socket is ready, and only then moves bytes. Results of the platform layer end in the
 * RETURN_REPORTED macros, which log a failure and turn the result into an SNetStatus, while a
 * timeout is split off beforehand because it has a message without a code. SStreamSocket::connect
 * strings the steps together and closes the socket when one of them fails.
 */
#include "framework/net/socket.h"

#include "framework/log/logger.h"

// The status for a result of the system, with `format` logged around the code of a failure.
#define RETURN_REPORTED(result, format) RETURN_REPORTED_AS(__PRETTY_FUNCTION__, result, format)
// `result` is expanded several times, so pass a variable and not a call. The macro returns on
// success too, which means that nothing after it runs. `format` needs one %d for the code.
#define RETURN_REPORTED_AS(function, result, format)                                    \
  do {                                                                                  \
    if (!(result).ok()) KF_LOG_AS(function, kLogSockets, Trace, format, (result).code); \
    return ToNetStatus(result);                                                         \
  } while (false)

namespace KelvaneFramework::NetSDK {

using platform::NetError;
using platform::NetResult;
using std::chrono::milliseconds;
using enum SNetStatus;

// establish logs under this name instead of its own, so that its lines appear as those of the
// public method.
constexpr char kConnect[] = "KelvaneFramework::NetSDK::SStreamSocket::connect";

bool SSocketSystem::DoInitialize() {
  const NetResult result = platform::startSockets();
  if (!result.ok()) {
    KF_LOG(kLogSockets, Fatal, "Socket system initialization failed (WSAStartup), error: %d",
           result.code);
  }
  return result.ok();
}

SNetStatus SSocket::canSend(milliseconds timeout) const {
  if (!isOpen()) return Misuse;
  const NetResult result = waitUntilWritable(timeout);
  // Success and real errors both leave through this branch, so only a timeout gets past it.
  if (result.error != NetError::TimedOut) {
    RETURN_REPORTED(result, "[ERROR] NET SSocket::canSend: select error: %d");
  }
  KF_LOG(kLogSockets, Trace, "[ERROR] NET SSocket::canSend: timeout");
  return Timeout;
}

SNetStatus SSocket::canReceive(milliseconds timeout) const {
  if (!isOpen()) return Misuse;
  platform::SocketWatch watch = {.socket = &socket_, .wantRead = true};
  const NetResult result = platform::Socket::wait({&watch, 1}, timeout);
  if (result.error != NetError::TimedOut) {
    RETURN_REPORTED(result, "[ERROR] NET SSocket::canReceive: select error: %d");
  }
  KF_LOG(kLogSockets, Trace, "[ERROR] NET SSocket::canReceive: timeout");
  return Timeout;
}

SNetStatus SSocket::sendData(std::span<const uint8_t> bytes, milliseconds timeout, uint32_t& sent) {
  sent = 0;
  // canSend has already logged its failure, so the status is passed on without another line, and
  // `sent` stays 0.
  if (const SNetStatus status = canSend(timeout); status != Success) return status;
  size_t count = 0;
  // This may take fewer bytes than were offered. If 400 of 1000 fit, `sent` is 400 and the caller
  // has to go on from byte 400.
  const NetResult result = socket_.sendWhatFits(bytes, count);
  sent = uint32_t(count);
  RETURN_REPORTED(result, "[ERROR] NET SSocket::sendData: send error: %d");
}

SNetStatus SSocket::receiveData(std::span<uint8_t> buffer, milliseconds timeout,
                                uint32_t& received) {
  received = 0;
  // The peer's closing also makes a socket readable, so it ends this wait early and the receive
  // below then yields no bytes.
  if (const SNetStatus status = canReceive(timeout); status != Success) return status;
  size_t count = 0;
  const NetResult result = socket_.receive(buffer, count);
  received = uint32_t(count);
  RETURN_REPORTED(result, "[ERROR] NET SSocket::receiveData: recv error: %d");
}

SNetStatus SSocket::getLocalEndpoint(SSocketAddress& local) const {
  if (!isOpen()) return Misuse;
  platform::Endpoint endpoint;
  const NetResult result = socket_.localEndpoint(endpoint);
  // `local` changes only on success and keeps its old value otherwise.
  if (result.ok()) local = SSocketAddress(endpoint);
  RETURN_REPORTED(result, "[ERROR] NET SSocket::getLocalEndpoint: getsockname error: %d");
}

SNetStatus SSocket::getPendingError(NetResult& pending) {
  if (!isOpen()) return Misuse;
  // Two outcomes are in play: `result` says whether the query worked, and `pending` receives the
  // error that the socket had stored. Only the first is logged and returned, so Success alone does
  // not mean that the socket has no error.
  const NetResult result = socket_.takePendingError(pending);
  RETURN_REPORTED(result, "[ERROR] NET SSocket::getSockOptRaw: getsockopt error: %d");
}

SNetStatus SSocket::setBlocking(bool blocking) {
  if (!isOpen()) return Misuse;
  const NetResult result = socket_.setBlocking(blocking);
  if (!result.ok()) {
    KF_LOG(kLogSockets, Trace, "[ERROR] NET SSocket::ioControl: ioctl error: %d", result.code);
  }
  // Neither system has a second way to try, so the same failure ends the attempt.
  RETURN_REPORTED(result, "[ERROR] NET SSocket::setNonBlockAlternate error: %d");
}

SNetStatus SSocket::createSocket(Family family, platform::Transport transport) {
  const NetResult result = socket_.open(family, transport);
  RETURN_REPORTED(result, "[ERROR] NET SSocket::createSocket: socket creation error: %d");
}

// Hands back the raw result and logs nothing, so that canSend and establish can each word the
// failure in their own way.
NetResult SSocket::waitUntilWritable(milliseconds timeout) const {
  platform::SocketWatch watch = {.socket = &socket_, .wantWrite = true};
  return platform::Socket::wait({&watch, 1}, timeout);
}

SNetStatus SStreamSocket::connect(const SSocketAddress& peer, milliseconds timeout) {
  // open answers Misuse for an open socket, so it is called only when there is none.
  SNetStatus status = isOpen() ? Success : open(peer.family());
  // A blocking connect would wait as long as the system likes. In non-blocking mode it returns at
  // once, and establish can apply the timeout itself.
  if (status == Success) status = setBlocking(false);
  if (status == Success) status = establish(peer, timeout);
  // The caller gets a blocking socket back. If the mode cannot be restored, the whole attempt
  // counts as failed, although the connection was made.
  if (status == Success) status = setBlocking(true);
  if (status == Success) {
    KF_LOG(kLogSockets, Trace, "NET SStreamSocket::connect: connected");
  } else {
    // This also closes a socket that the caller had opened before, so a later attempt starts with
    // a new one.
    close();
  }
  return status;
}

SNetStatus SStreamSocket::establish(const SSocketAddress& peer, milliseconds timeout) {
  NetResult result = socket_.connect(peer.endpoint());
  // WouldBlock means that the connection is still being made. Any other result, immediate success
  // included, is final and goes straight to the last line.
  if (result.error == NetError::WouldBlock) {
    const NetResult waited = waitUntilWritable(timeout);
    if (waited.error == NetError::TimedOut) {
      KF_LOG_AS(kConnect, kLogSockets, Trace, "[ERROR] NET SStreamSocket::connect: timeout");
      return Timeout;
    }
    if (!waited.ok()) {
      RETURN_REPORTED_AS(kConnect, waited, "[ERROR] NET SStreamSocket::connect: select error: %d");
    }
    // A refused connection makes the socket writable too, so the wait alone proves nothing. The
    // pending error is the real outcome, and it replaces the WouldBlock in `result` before that is
    // reported.
    if (const SNetStatus status = getPendingError(result); status != Success) return status;
  }
  RETURN_REPORTED_AS(kConnect, result, "[ERROR] NET SStreamSocket::connect: connect error: %d");
}

}  // namespace KelvaneFramework::NetSDK
