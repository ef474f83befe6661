#include "mdns/wire/message.h"

#include "primitives/byte_order.h"
#include "primitives/byte_reader.h"

namespace mdns {

Bytes DNSMessage::wire() {
  uint8_t* field = bytes.data();
  for (const uint16_t value : {header.id, header.flags, header.questions, header.answers,
                               header.authorities, header.additionals}) {
    primitives::storeBig<uint16_t>(field, value);
    field += sizeof value;
  }
  return clip(Bytes(bytes), 0, size);
}

void InitDNSMessageHeader(DNSMessage& message, uint16_t id, uint16_t flags) {
  message.header = {id, flags};
  message.size = kHeaderSize;
  message.isSigned = false;
}

std::optional<ReceivedMessage> ReceivedMessage::from(Bytes bytes) {
  primitives::ByteReader in(bytes);
  const MessageHeader header{in.u16(), in.u16(), in.u16(), in.u16(), in.u16(), in.u16()};
  if (in.failed()) return {};
  return ReceivedMessage{header, bytes};
}

}  // namespace mdns
