/*
 * Builds DNS messages byte by byte from small buffers joined with +. Numbers and names are turned
 * into wire format first, then combined into record data and options, and Packet puts whole
 * entries behind its header and counts them. Names are never compressed and lengths are not
 * checked, so malformed messages can be made as well.
 */
#include "mdns/packet.h"

#include <algorithm>

#include "primitives/byte_order.h"

namespace mdns {

Buffer operator+(Buffer first, const Buffer& second) {
  for (const uint8_t byte : second) first.push_back(byte);
  return first;
}

Buffer big16(uint32_t value) { return {uint8_t(value >> 8), uint8_t(value)}; }
Buffer big32(uint32_t value) { return big16(value >> 16) + big16(value); }

// "a.b" becomes 01 61 01 62 00, and an empty name just 00. The last label has no dot behind it,
// hence the min.
Buffer wireName(std::string_view dotted) {
  Buffer name;
  while (!dotted.empty()) {
    const std::string_view label = dotted.substr(0, dotted.find('.'));
    name = name + Buffer{uint8_t(label.size())} + test::bytesOf(label);
    dotted.remove_prefix(std::min(label.size() + 1, dotted.size()));
  }
  return name + Buffer{0};
}

DomainName nameOf(std::string_view dotted) {
  DomainName name;
  std::ranges::copy(clip(Bytes(wireName(dotted)), 0, kMaxNameLength), name.bytes.begin());
  return name;
}

DomainLabel labelOf(std::string_view text) {
  DomainLabel label;
  LabelFromString(label, text);
  return label;
}

Buffer serviceData(uint16_t port, std::string_view host) {
  return big32(0) + big16(port) + wireName(host);
}

Buffer zoneData(uint32_t minimumTtl) {
  return wireName("ns.example") + wireName("root.example") + Buffer(16, 1) + big32(minimumTtl);
}

Record optRecord(const Buffer& options) { return {"", DnsType::OPT, options, 0, 1440}; }

Buffer leaseOption(uint32_t lease) { return big16(2) + big16(4) + big32(lease); }

// The length 20 is made up of version and sequence, two addresses of 6 bytes, and a password of 6.
Buffer ownerOption(uint8_t sequence, uint8_t version) {
  return big16(4) + big16(20) + Buffer{version, sequence} +
         test::fromHex("0a0b0c0d0e0f 1a1b1c1d1e1f") + test::bytesOf("SECRET");
}

// The length 18 is three fields of 2 bytes, an id of 8 whose upper half is zero, and a lease of 4.
Buffer llqOption(uint16_t operation, uint32_t id, uint32_t lease, uint16_t error,
                 uint16_t version) {
  return big16(1) + big16(18) + big16(version) + big16(operation) + big16(error) + big32(0) +
         big32(id) + big32(lease);
}

Packet::Packet(uint16_t id, uint16_t flags) : bytes(big16(id) + big16(flags) + Buffer(8)) {}

Packet& Packet::ask(std::string_view name, DnsType type, uint16_t qclass) {
  return append(0, wireName(name) + big16(uint16_t(type)) + big16(qclass));
}

Packet& Packet::add(size_t section, const Record& record) {
  return append(section, wireName(record.name) + big16(uint16_t(record.type)) +
                             big16(record.rrclass) + big32(record.ttl) +
                             big16(uint32_t(record.data.size())) + record.data);
}

Packet& Packet::append(size_t section, const Buffer& entry) {
  // The four counts start at offset 4, so the additionals, section 3, are counted at offset 10.
  // The entry itself goes to the end whatever its section.
  uint8_t* count = &bytes[4 + 2 * section];
  primitives::storeBig<uint16_t>(count, primitives::loadBig<uint16_t>(count) + 1);
  bytes = std::move(bytes) + entry;
  return *this;
}

}  // namespace mdns
