#include "smb/client/netbios_session.h"

#include <algorithm>
#include <utility>

#include "primitives/byte_reader.h"
#include "primitives/scope_exit.h"
#include "smb/port/build_chain.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kSocketTimeout = 5s;
constexpr auto kConnectStep = 2s;
constexpr auto kRaceStep = 1s;
constexpr auto kStallLimit = 15s;
constexpr int kTimeoutPerConnectTime = 4;

constexpr uint16_t kSessionPort = 139;
constexpr int kMaxRetargets = 5;
constexpr size_t kRetargetSize = 6;
constexpr size_t kSmallestBuffer = 1024;
constexpr size_t kPieceSize = 8192;

// A packet's header is its type, 7 bits that must be zero, and 17 bits of length.
constexpr size_t kHeaderSize = 4;
constexpr unsigned kTypeShift = 24;
constexpr uint32_t kZeroBits = 0x00FE0000;
constexpr uint32_t kMaxLength = 0x0001FFFF;

enum class Type : uint8_t {
  Message = 0x00,
  Request = 0x81,
  Positive = 0x82,
  Negative = 0x83,
  Retarget = 0x84,
  KeepAlive = 0x85,
};

struct SessionPacket {
  Type type = Type::Message;
  size_t length = 0;
  Packet body;
};

Error sendPacket(NetbiosSession& session, Type type, Packet body) KF_REQUIRES(globalLock()) {
  const size_t length = mbuf_packet_length(body.get());
  if (length > kMaxLength) return Error::TooLarge;
  primitives::storeBig<uint32_t>(mbuf_make_room_before(body, kHeaderSize).data(),
                                 uint32_t(type) << kTypeShift | uint32_t(length));
  return smbp_sock_sendmbuf(*session.socket, std::move(body));
}

Error closedByServer(const char* function) {
  debugPrint("%s: Server closed their side of the connection.", function);
  return Error::BrokenPipe;
}

// Never waits. What has come of a header stays in the session for the next call.
Error nbssn_recvhdr(NetbiosSession& session, SessionPacket& packet) KF_REQUIRES(globalLock()) {
  if (!smbp_sock_isconnected(session.socket.get())) return Error::BrokenPipe;
  while (session.headerFill < kHeaderSize) {
    size_t received = 0;
    const std::span<uint8_t> missing[] = {std::span(session.header).subspan(session.headerFill)};
    const Error error = smbp_sock_receive(*session.socket, missing, Wait::No, received);
    if (failed(error)) return error;
    if (received == 0) return closedByServer(__func__);
    session.headerFill += received;
  }
  session.headerFill = 0;

  const auto header = primitives::loadBig<uint32_t>(session.header.data());
  packet = {Type(header >> kTypeShift), header & kMaxLength};
  if (header & kZeroBits) {
    debugPrint("!ERROR! %s: bad nb header received 0x%x (MBZ flag set)", __func__, header);
    return Error::BrokenPipe;
  }
  if (packet.type != Type::Message &&
      (packet.type < Type::Request || packet.type > Type::KeepAlive)) {
    debugPrint("!ERROR! %s: bad nb header received 0x%x (bogus type)", __func__, header);
    return Error::BrokenPipe;
  }
  return Error::None;
}

Error receivePiece(SocketRecord& socket, size_t size, Packet& body) KF_REQUIRES(globalLock()) {
  const Instant start = smbp_uptime();
  while (size > 0) {
    if (smb_time_passed(start, kStallLimit)) {
      debugPrint("!ERROR! %s: Breaking connection, sock_receivembuf blocked for %d", "nbssn_recv",
                 smbp_uptime() - start);
      return Error::BrokenPipe;
    }
    Packet part;
    const Error error = smbp_sock_receivembuf(socket, size, Wait::ForAll, part);
    if (error == Error::WouldBlock) continue;
    if (failed(error)) return error;
    if (part->data.empty()) return closedByServer("nbssn_recv");
    size -= part->data.size();
    // A piece that has just come heads no queue, so that it can always be appended.
    static_cast<void>(mbuf_append_chain(body, std::move(part)));
  }
  return Error::None;
}

// The next packet that is not a keep-alive.
Error nbssn_recv(NetbiosSession& session, SessionPacket& packet) KF_REQUIRES(globalLock()) {
  do {
    if (const Error error = nbssn_recvhdr(session, packet); failed(error)) return error;
    for (size_t done = 0; done < packet.length; done += kPieceSize) {
      const size_t size = std::min(kPieceSize, packet.length - done);
      if (const Error error = receivePiece(*session.socket, size, packet.body); failed(error)) {
        // Whatever came next would be read as a header.
        return smb_nbst_fatal(&session, error) ? error : Error::BrokenPipe;
      }
    }
  } while (packet.type == Type::KeepAlive);
  return Error::None;
}

Error setBufferSize(SocketRecord& socket, SocketOption option, size_t& size)
    KF_REQUIRES(globalLock()) {
  Error error = smbp_sock_setsockopt(socket, option, int(size));
  while (failed(error) && size / 2 > kSmallestBuffer) {
    error = smbp_sock_setsockopt(socket, option, int(size /= 2));
  }
  return error;
}

Error openSocket(NetbiosSession& session) KF_REQUIRES(globalLock()) {
  if (const Error error = smbp_sock_socket(session.upcall, session.socket); failed(error)) {
    return error;
  }
  SocketRecord& socket = *session.socket;
  Error error = smbp_sock_setsockopt(socket, SocketOption::ReceiveTimeout, kSocketTimeout.count());
  if (!failed(error)) {
    error = smbp_sock_setsockopt(socket, SocketOption::SendTimeout, kSocketTimeout.count());
  }
  if (!failed(error)) {
    error = setBufferSize(socket, SocketOption::SendBuffer, session.sendBufferSize);
  }
  if (!failed(error)) {
    error = setBufferSize(socket, SocketOption::ReceiveBuffer, session.receiveBufferSize);
  }
  if (!failed(error)) error = smbp_sock_setsockopt(socket, SocketOption::KeepAlive, true);
  if (!failed(error)) error = smbp_sock_setsockopt(socket, SocketOption::NoDelay, true);
  return error;
}

// Connects to port 139 of the same host. One that fails at once leaves the race to the other.
Socket startRival(SocketAddress peer) KF_REQUIRES(globalLock()) {
  Socket rival;
  if (failed(smbp_sock_socket({}, rival))) return nullptr;
  peer.port = kSessionPort;
  // Whether it has begun shows in the race itself.
  static_cast<void>(smbp_sock_connect(*rival, peer));
  return rival;
}

// From the second step on, a connect to port 139 may race the one asked for. Whichever connects
// first wins, at the moment it does.
Error nb_tcp_connect(NetbiosSession& session, SocketAddress peer, bool alsoTry139)
    KF_REQUIRES(globalLock()) {
  Error error = openSocket(session);
  if (!failed(error)) error = smbp_sock_connect(*session.socket, peer);
  if (error == Error::InProgress) error = smbp_sock_connectwait(*session.socket, kConnectStep);

  Socket rival;
  while (error == Error::InProgress) {
    if (const Error verdict = session.shouldGiveUp(); failed(verdict)) return verdict;
    if (std::exchange(alsoTry139, false)) rival = startRival(peer);
    SocketRecord* const racing[] = {session.socket.get(), rival.get()};
    error = smbp_sock_connectwait_any(racing, rival ? kRaceStep : kConnectStep);
    if (!failed(error)) error = smbp_sock_connectstate(*session.socket);
    if (failed(error) && smbp_sock_isconnected(rival.get())) return Error::ConnectionRefused;
  }
  return error;
}

Error exchangeSessionRequest(NetbiosSession& session, const Bytes& calledName,
                             SessionPacket& response) KF_REQUIRES(globalLock()) {
  const Bytes& callingName = session.local->name;
  if (calledName.front() == 0 || callingName.front() == 0) return Error::InvalidArgument;
  mb_chain request;
  mb_begin(request);
  mb_put_mem(request, calledName);
  mb_put_mem(request, callingName);
  if (const Error error = sendPacket(session, Type::Request, mb_take_chain(request));
      failed(error)) {
    return error;
  }

  const Instant deadline = smbp_uptime() + session.timeout + kSocketTimeout;
  while (true) {
    const Error error = nbssn_recv(session, response);
    if (error != Error::WouldBlock) return error;
    if (smbp_uptime() >= deadline) return Error::TimedOut;
    sleepOn(session.channel, deadline - smbp_uptime());
  }
}

SocketAddress retargetAddress(const SessionPacket& response) {
  const Bytes body = flatten(response.body.get());
  primitives::ByteReader fields(body);
  SocketAddress address;
  primitives::storeBig<uint32_t>(address.host.data(), fields.u32());
  address.port = fields.u16();
  return address;
}

Error requestSession(NetbiosSession& session, const Bytes& calledName, bool alsoTry139)
    KF_REQUIRES(globalLock()) {
  for (int retargets = 0;; ++retargets) {
    SessionPacket response;
    if (const Error error = exchangeSessionRequest(session, calledName, response); failed(error)) {
      return error;
    }
    if (response.type == Type::Positive) return Error::None;
    if (response.type != Type::Retarget || response.length != kRetargetSize ||
        retargets == kMaxRetargets) {
      return Error::ConnectionAborted;
    }

    // The session request was answered, so that there is a connection to end.
    static_cast<void>(smb_nbst_disconnect(session));
    if (const Error error = nb_tcp_connect(session, retargetAddress(response), alsoTry139);
        failed(error)) {
      return error;
    }
  }
}

}  // namespace

Error smb_nbst_connect(NetbiosSession& session, const NetbiosAddress& server, bool alsoTry139) {
  if (!session.local) return Error::InvalidArgument;
  if (session.socket) return Error::AlreadyConnected;

  const Instant start = smbp_uptime();
  Error error = nb_tcp_connect(session, server.socket, alsoTry139);
  if (!failed(error)) {
    session.timeout = std::max(session.timeout, kTimeoutPerConnectTime * (smbp_uptime() - start));
    if (server.socket.port == kSessionPort) {
      error = requestSession(session, server.name, alsoTry139);
    }
  }
  session.established = !failed(error);
  // A connect that failed may have left no socket to close.
  if (failed(error)) static_cast<void>(smb_nbst_disconnect(session));
  return error;
}

Error smb_nbst_disconnect(NetbiosSession& session) {
  const Socket socket = std::move(session.socket);
  if (!socket) return Error::NotConnected;
  session.established = false;
  session.headerFill = 0;
  // The socket is closed in any case, also when it never connected.
  static_cast<void>(smbp_sock_shutdown(*socket, Directions::Both));
  return Error::None;
}

Error smb_nbst_send(NetbiosSession& session, Packet message) {
  if (!session.established) return Error::NotConnected;
  return sendPacket(session, Type::Message, std::move(message));
}

Error smb_nbst_recv(NetbiosSession& session, Packet& message) {
  if (!session.socket) return Error::NotConnected;
  if (std::exchange(session.receiving, true)) {
    debugPrint("!ERROR! %s: attempt to reenter session layer!", __func__);
    return Error::WouldBlock;
  }
  const primitives::ScopeExit leave([&]() KF_REQUIRES(globalLock()) { session.receiving = false; });
  while (true) {
    SessionPacket packet;
    if (const Error error = nbssn_recv(session, packet); failed(error)) return error;
    if (packet.type != Type::Message) {
      debugPrint("!ERROR! %s: non-session packet %x", "nbssn_recv", packet.type);
    } else if (packet.length == 0) {
      debugPrint("!ERROR! %s: empty session packet", "nbssn_recv");
    } else {
      message = std::move(packet.body);
      return Error::None;
    }
  }
}

bool smb_nbst_fatal(const NetbiosSession* session, Error error) {
  constexpr Error kFatal[] = {Error::BrokenPipe,      Error::AddressNotAvailable,
                              Error::NetworkReset,    Error::ConnectionAborted,
                              Error::ConnectionReset, Error::NotConnected,
                              Error::ShutDown};
  return !session || !smbp_sock_isconnected(session->socket.get()) ||
         std::ranges::count(kFatal, error) != 0;
}

}  // namespace smb
