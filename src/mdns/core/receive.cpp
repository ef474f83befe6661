#include "mdns/core/receive.h"

#include "mdns/core/lock.h"
#include "mdns/core/message_dump.h"
#include "mdns/core/query.h"
#include "mdns/core/response.h"
#include "mdns/core/sleep.h"
#include "mdns/core/sleep_proxy.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/replies.h"

namespace mdns {
namespace {

bool isUnicastDns(const MessageHeader& header, const Envelope& envelope) {
  const bool isReply =
      header.kind() == MessageKind::Response || header.kind() == MessageKind::UpdateResponse;
  return header.id != 0 && (envelope.isStream() || (isReply && !envelope.isMulticast()));
}

void logUnknown(const ReceivedMessage& message, const Envelope& envelope) {
  logError("Unknown DNS packet type %04X from %#-15a:%-5d to %#-15a:%-5d length %d on %p (ignored)",
           message.header.flags, envelope.source, envelope.sourcePort, envelope.destination,
           envelope.destinationPort, message.bytes.size(), envelope.InterfaceID);
  logBytes(message.bytes);
}

void dispatch(mDNS& m, const ReceivedMessage& message, const Envelope& arrival) {
  Envelope envelope = arrival;
  if (isUnicastDns(message.header, arrival)) {
    if (logSettings.packetLogging) LogMessageDump(StatusOk, Direction::Received, message, arrival);
    uDNS_ReceiveMsg(m, message, arrival);
    envelope.InterfaceID = InterfaceId::Any;
  }
  switch (message.header.kind()) {
    case MessageKind::Query:
      return HandleQueryMessage(m, message, envelope);
    case MessageKind::Response:
      return mDNSCoreReceiveResponse(m, message, envelope);
    case MessageKind::Update:
      return HandleProxyRegistration(m, message, envelope);
    case MessageKind::UpdateResponse:
      // A sleep proxy's reply is unicast too, but concerns the link on which it came.
      return mDNSCoreReceiveUpdateR(m, message, arrival.InterfaceID);
  }
  logUnknown(message, envelope);
}

}  // namespace

void mDNSCoreReceive(mDNS& m, Bytes bytes, const Envelope& envelope) {
  const IpAddress& source = envelope.source;
  if (envelope.sourcePort == kNatPmpPort && mDNSAddressesEqual(source, m.RouterAddress)) {
    const ResponderLock lock(m, "mDNSCoreReceive");
    return ReceiveNATPMPPacket(m, envelope.InterfaceID, bytes);
  }
  const auto message = ReceivedMessage::from(bytes);
  if (!message) {
    return logError("DNS Message from %#a:%d to %#a:%d length %d too short", source,
                    envelope.sourcePort, envelope.destination, envelope.destinationPort,
                    bytes.size());
  }
  if (source.isZero() || source.isAllOnes()) return;

  const ResponderLock lock(m, "mDNSCoreReceive");
  ++m.PacketCounter;
  dispatch(m, *message, envelope);
}

}  // namespace mdns
