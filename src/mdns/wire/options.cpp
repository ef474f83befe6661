// A table entry is the option as on the wire, filled up with zeros.
#include "mdns/wire/options.h"

#include <algorithm>

#include "mdns/log.h"
#include "primitives/byte_order.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

using primitives::ByteReader;

// Owner data is 8, 14, 18 or 20 bytes long. The longest fills an entry exactly, 4 + 20 = 24, so
// kOptionEntrySize must grow with any longer form.
bool isKnown(OptionCode code, size_t length) {
  switch (code) {
    case OptionCode::LongLivedQuery:
      return length == kLLQOptionLength;
    case OptionCode::Lease:
      return length == kLeaseOptionLength;
    case OptionCode::Owner:
      return length == kShortOwnerLength || length == kLongOwnerLength ||
             length == kLongOwnerLength + 4 || length == kLongOwnerLength + 6;
  }
  return false;
}

uint32_t readLease(ByteReader& reader) { return std::min(reader.u32(), kLongestLifetime); }

LLQOption readLLQ(ByteReader& reader) {
  // Braces evaluate their items from left to right, which keeps the reads in wire order; function
  // arguments would not.
  LLQOption llq{reader.u16(), LLQOperation(reader.u16()), reader.u16()};
  llq.id = uint64_t{reader.u32()} << 32;
  llq.id |= reader.u32();
  llq.lease = readLease(reader);
  return llq;
}

OwnerData readOwner(ByteReader& reader, size_t length) {
  OwnerData owner{reader.u8(), reader.u8()};
  // Takes all three fields whatever the length, which stays inside the entry: 4 + 2 + 3 * 6 = 24.
  // Those that were not sent come out as zeros.
  for (auto* field : {&owner.hostAddress, &owner.interfaceAddress, &owner.password}) {
    std::ranges::copy(reader.take(field->size()), field->begin());
  }
  // After a short form both addresses are equal, which is how wireFormOf knows to write the short
  // form again.
  if (length < kLongOwnerLength) owner.interfaceAddress = owner.hostAddress;
  return owner;
}

Option readEntry(Bytes entry) {
  ByteReader reader(entry);
  Option option{OptionCode(reader.u16()), reader.u16()};
  if (option.code == OptionCode::LongLivedQuery) option.llq = readLLQ(reader);
  if (option.code == OptionCode::Lease) option.lease = readLease(reader);
  if (option.code == OptionCode::Owner) option.owner = readOwner(reader, option.length);
  return option;
}

bool hasRoom(const ResourceRecord& opt) {
  return opt.dataLength + kOptionEntrySize <= opt.rdata.size();
}

// Needs hasRoom first. dataLength counts bytes of the table, not bytes as sent: a lease of 8 bytes
// adds 24.
void appendEntry(ResourceRecord& opt, Bytes wire) {
  const DataStore entry = opt.rdata.subspan(opt.dataLength, kOptionEntrySize);
  // The zeros start where the copy stopped, so old bytes of a reused store are not read as fields.
  std::fill(std::ranges::copy(wire, entry.begin()).out, entry.end(), 0);
  opt.dataLength += kOptionEntrySize;
}

template <typename Number>
void append(std::vector<uint8_t>& bytes, Number value) {
  bytes.resize(bytes.size() + sizeof value);
  primitives::storeBig<Number>(&bytes[bytes.size() - sizeof value], value);
}

void append(std::vector<uint8_t>& bytes, const HardwareAddress& address) {
  for (const uint8_t byte : address) bytes.push_back(byte);
}

}  // namespace

std::vector<Option> optionsOf(const ResourceRecord& opt) {
  std::vector<Option> options;
  for (Bytes table = opt.data(); table.size() >= kOptionEntrySize;
       table = table.subspan(kOptionEntrySize)) {
    options.push_back(readEntry(table.first(kOptionEntrySize)));
  }
  return options;
}

bool readOptionTable(Bytes wire, ResourceRecord& opt) {
  // Starts the table over. Entries accepted before a malformed option stay in it even when the
  // result is false.
  opt.dataLength = 0;
  while (!wire.empty() && hasRoom(opt)) {
    ByteReader reader(wire);
    const auto code = OptionCode(reader.u16());
    const size_t length = reader.u16();
    if (reader.failed()) {
      logError("GetLargeResourceRecord: OPT RDATA ptr + 4 > end");
      return false;
    }
    if (length > reader.remaining()) {
      logError("GetLargeResourceRecord: ptr + opt->optlen > end");
      return false;
    }
    // An unknown code, or a known one with another length, is still stepped over, so the options
    // after it are read.
    if (isKnown(code, length)) appendEntry(opt, wire.first(kOptionHeaderSize + length));
    wire = wire.subspan(kOptionHeaderSize + length);
  }
  // Bytes left here mean that the table filled up first, even if only unknown options remain.
  if (!wire.empty()) logError("GetLargeResourceRecord: Malformed OptRdata");
  return wire.empty();
}

bool appendOption(ResourceRecord& opt, const Option& option) {
  if (!hasRoom(opt)) return false;
  std::vector<uint8_t> wire = wireFormOf(option);
  // Keeps an unknown code as an entry of length 0, so it can be displayed although it cannot be
  // sent.
  if (wire.empty()) append(wire, uint16_t(option.code));
  appendEntry(opt, wire);
  return true;
}

std::vector<uint8_t> wireFormOf(const Option& option) {
  // Reserves the header, as the length is known only after the payload. The option's own length
  // field is not consulted: a long-lived query gives 18, a lease 4, an owner 8 or 14.
  std::vector<uint8_t> wire(kOptionHeaderSize);
  switch (option.code) {
    case OptionCode::LongLivedQuery:
      append(wire, option.llq.version);
      append(wire, uint16_t(option.llq.operation));
      append(wire, option.llq.error);
      append(wire, option.llq.id);
      append(wire, option.llq.lease);
      break;
    case OptionCode::Lease:
      append(wire, option.lease);
      break;
    case OptionCode::Owner:
      append(wire, option.owner.version);
      append(wire, option.owner.sequence);
      append(wire, option.owner.hostAddress);
      if (option.owner.interfaceAddress != option.owner.hostAddress) {
        append(wire, option.owner.interfaceAddress);
      }
      break;
    default:
      return {};
  }
  primitives::storeBig<uint16_t>(&wire[0], uint16_t(option.code));
  primitives::storeBig<uint16_t>(&wire[2], uint16_t(wire.size() - kOptionHeaderSize));
  return wire;
}

}  // namespace mdns
