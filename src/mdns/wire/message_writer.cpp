/*
 * Serializes domain names, questions and resource records onto the end of a DNS message. A
 * WireWriter starts at message.size and, once a field does not fit, refuses all later ones, so the
 * put functions write straight through and commit decides at the end. Only commit moves the
 * message's size and the section's count, so the bytes of a failed attempt lie beyond the size and
 * the next attempt starts over them. Names are compressed against what the writer already holds,
 * including the earlier fields of the record in progress.
 */
#include "mdns/wire/message_writer.h"

#include <algorithm>
#include <optional>

#include "mdns/log.h"
#include "primitives/byte_order.h"

namespace mdns {
namespace {

// Whether the very bytes of the name stand at this offset, following pointers.
bool standsAt(Bytes message, size_t at, NameView name) {
  while (at < message.size()) {
    if ((message[at] & kPointerMark) == kPointerMark) {
      if (at + 1 >= message.size()) return false;
      const size_t target = primitives::loadBig<uint16_t>(&message[at]) & kPointerOffsetMask;
      // A jump must go backwards, stay out of the header and land on a label, so each turn
      // compares one label and the name itself bounds the walk.
      if (target >= at || target < kHeaderSize || message[target] > kMaxLabelLength) return false;
      at = target;
    }
    const Bytes label = name.storage().first(1 + name.label().size());
    if (!std::ranges::equal(clip(message, at, label.size()), label)) return false;
    if (name.isRoot()) return true;
    at += label.size();
    name = name.rest();
  }
  return false;
}

std::optional<uint16_t> findEarlierCopy(Bytes message, NameView name) {
  // Runs from the last byte down to the first after the header, so the copy nearest the end wins.
  // An empty message, as with compression off, ends the search at once.
  for (size_t at = message.size(); at-- > kHeaderSize;) {
    if (message[at] == name.storage()[0] && standsAt(message, at, name)) return uint16_t(at);
  }
  return {};
}

// Walks the labels to see which limit was broken: reaching the root means that each label was
// legal and the whole is too long.
void logMalformed(NameView name) {
  NameView tail = name;
  while (!tail.isRoot() && tail.storage()[0] <= kMaxLabelLength) tail = tail.rest();
  logError(tail.isRoot() ? "Malformed domain name %##s (more than 256 bytes)"
                         : "Malformed domain name %##s (label more than 63 bytes)",
           name);
}

// An empty bitmap writes nothing, not even the window header, and nsecLength counts the same way.
// Types 1 and 28 alone give 00 04 40 00 00 08.
void putTypeBitmap(WireWriter& out, Bytes bitmap) {
  constexpr uint8_t kFirstWindow = 0;
  if (bitmap.empty()) return;
  out.u8(kFirstWindow);
  out.u8(uint8_t(bitmap.size()));
  out.bytes(bitmap);
}

// Zone servers need not understand a compressed SRV target.
Compression dataCompression(const MessageHeader& header, DnsType type) {
  const bool isUnicastUpdate = header.id != 0 && (header.flags & kOpcodeMask) == kOpcodeUpdate;
  return isUnicastUpdate && type == DnsType::SRV ? Compression::Off : Compression::On;
}

bool commit(DNSMessage& message, uint16_t& count, const WireWriter& out) {
  if (out.failed()) return false;
  message.size = out.size();
  ++count;
  return true;
}

}  // namespace

void WireWriter::u16(uint16_t value) {
  u8(uint8_t(value >> 8));
  u8(uint8_t(value));
}

void WireWriter::u32(uint32_t value) {
  u16(uint16_t(value >> 16));
  u16(uint16_t(value));
}

void WireWriter::bytes(Bytes field) {
  // failed_ is tested first because a writer made with a size beyond its buffer would make the
  // subtraction wrap.
  if (failed_ || field.size() > buffer_.size() - size_) return fail();
  std::ranges::copy(field, buffer_.begin() + size_);
  size_ += field.size();
}

void putDomainNameAsLabels(WireWriter& out, NameView name, Compression compression) {
  if (!name.isValid()) {
    logMalformed(name);
    return out.fail();
  }
  // Taken before the loop, so the labels that this call writes are not searched.
  const Bytes earlier = compression == Compression::On ? out.written() : Bytes();
  for (; !name.isRoot(); name = name.rest()) {
    // The longest tail is tried first. With host.local at offset 12, printer.local becomes the
    // label printer and then C0 11, since local starts at 12 + 5 = 17.
    if (const auto offset = findEarlierCopy(earlier, name)) {
      return out.u16(kPointerMark << 8 | *offset);
    }
    out.bytes(name.storage().first(1 + name.label().size()));
  }
  out.u8(0);
}

void putRecordData(WireWriter& out, const ResourceRecord& rr, Compression compression) {
  if (lacksData(rr)) return;
  if (rr.rrtype == DnsType::OPT) return putOptRData(out, rr);
  if (rr.rrtype == DnsType::NSEC) {
    // In memory NSEC data is only the bitmap; the name that goes before it on the wire is the
    // record's own.
    putDomainNameAsLabels(out, rr.name, compression);
    return putTypeBitmap(out, trimmedBitmapOf(rr));
  }
  const DataFields fields(rr.rrtype, rr.rdata);
  if (fields.names().empty()) return out.bytes(rr.data());
  out.bytes(fields.prefix);
  for (const NameView name : fields.names()) putDomainNameAsLabels(out, name, compression);
  out.bytes(fields.suffix);
}

void putOptRData(WireWriter& out, const ResourceRecord& opt) {
  for (const Option& option : optionsOf(opt)) {
    const std::vector<uint8_t> wire = wireFormOf(option);
    // An option without a wire form fails the whole record instead of being left out.
    if (wire.empty()) out.fail();
    out.bytes(wire);
  }
  if (out.failed()) logError("ERROR: putOptRData - out of space");
}

bool putQuestion(DNSMessage& message, NameView name, DnsType type, uint16_t qclass) {
  WireWriter out(message.bytes, message.size);
  putDomainNameAsLabels(out, name, Compression::On);
  out.u16(uint16_t(type));
  out.u16(qclass);
  return commit(message, message.header.questions, out);
}

bool PutResourceRecordTTLWithLimit(DNSMessage& message, uint16_t& count, const ResourceRecord& rr,
                                   uint32_t ttl, size_t limit) {
  if (rr.RecordType == RecordKindUnregistered) {
    logError("PutResourceRecord ERROR! Attempt to put RecordKindUnregistered %##s (%s)", rr.name,
             rr.rrtype);
    return true;
  }
  // The limit applies to the whole message, not to this record: a message already longer than that
  // gives a writer that has failed from the start.
  WireWriter out(clip(DataStore(message.bytes), 0, limit), message.size);
  putDomainNameAsLabels(out, rr.name, Compression::On);
  out.u16(uint16_t(rr.rrtype));
  out.u16(rr.rrclass);
  out.u32(ttl);

  // Zeros here could be taken for the end of an earlier name while the data is compressed.
  constexpr uint16_t kLengthToCome = 0xFFFF;
  out.u16(kLengthToCome);
  // The length is stored below at two bytes before dataStart, which is its place only if the field
  // was really written.
  if (out.failed()) return false;

  const size_t dataStart = out.size();
  putRecordData(out, rr, dataCompression(message.header, rr.rrtype));
  primitives::storeBig<uint16_t>(&message.bytes[dataStart - sizeof kLengthToCome],
                                 uint16_t(out.size() - dataStart));
  return commit(message, count, out);
}

bool putAdditional(DNSMessage& message, NameView name, DnsType type, uint16_t rrclass, uint32_t ttl,
                   DataStore data) {
  // The kind must not be unregistered, or the record would be skipped with success.
  const ResourceRecord rr{.RecordType = RecordKindKnownUnique,
                          .rrtype = type,
                          .rrclass = rrclass,
                          .dataLength = uint16_t(data.size()),
                          .name = name,
                          .rdata = data};
  return PutResourceRecordTTLWithLimit(message, message.header.additionals, rr, ttl);
}

bool putOptionRecord(DNSMessage& message, const Option& option, uint32_t ttl) {
  // The class of an OPT record is the largest datagram that its sender takes.
  constexpr uint16_t kPayloadSize = 1440;
  // Needs no initial value, as appendEntry fills all 24 bytes. An option of unknown code enters
  // the table too, and then putOptRData makes the result false.
  std::array<uint8_t, kOptionEntrySize> table;
  ResourceRecord opt{.rdata = table};
  appendOption(opt, option);
  return putAdditional(message, kRootDomain, DnsType::OPT, kPayloadSize, ttl, table);
}

}  // namespace mdns
