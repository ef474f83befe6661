// DNS messages as a peer would send them, put together without the responder's writer.
#pragma once

#include <string>
#include <string_view>

#include "mdns/wire/message.h"
#include "mdns/wire/resource_record.h"
#include "support/bytes.h"

namespace mdns {

using Buffer = test::Bytes;

Buffer operator+(Buffer first, const Buffer& second);
Buffer big16(uint32_t value);
Buffer big32(uint32_t value);

// Dots only separate; there are no escapes.
Buffer wireName(std::string_view dotted);
DomainName nameOf(std::string_view dotted);
DomainLabel labelOf(std::string_view text);

constexpr uint16_t kFlushClass = kClassInternet | kCacheFlushBit;

struct Record {
  std::string name;
  DnsType type;
  Buffer data;
  uint32_t ttl = 120;
  uint16_t rrclass = kClassInternet;
};

Buffer serviceData(uint16_t port, std::string_view host);
Buffer zoneData(uint32_t minimumTtl);

Record optRecord(const Buffer& options);
Buffer leaseOption(uint32_t lease);
Buffer ownerOption(uint8_t sequence, uint8_t version = 0);  // with the password "SECRET"
Buffer llqOption(uint16_t operation, uint32_t id, uint32_t lease, uint16_t error = 0,
                 uint16_t version = 1);

// The sections must be filled in their order.
class Packet {
 public:
  explicit Packet(uint16_t id = 0, uint16_t flags = 0);

  Packet& ask(std::string_view name, DnsType type, uint16_t qclass = kClassInternet);
  Packet& answer(const Record& record) { return add(1, record); }
  Packet& authority(const Record& record) { return add(2, record); }
  Packet& additional(const Record& record) { return add(3, record); }

  Buffer bytes;

 private:
  Packet& add(size_t section, const Record& record);
  Packet& append(size_t section, const Buffer& entry);
};

inline Packet response(uint16_t id = 0, uint16_t moreFlags = 0) {
  return Packet(id, 0x8400 | moreFlags);
}

}  // namespace mdns
