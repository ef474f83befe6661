#include "mdns/wire/message_reader.h"

#include <algorithm>

#include "mdns/log.h"
#include "mdns/wire/message_writer.h"
#include "mdns/wire/options.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

using primitives::ByteReader;

// Leaves the reader failed when the name is malformed.
void skipDomainName(ByteReader& reader) {
  const size_t start = reader.position();
  while (const uint8_t length = reader.u8()) {
    if ((length & kPointerMark) == kPointerMark) return reader.skip(1);
    reader.skip(length);
    if (length > kMaxLabelLength || reader.position() - start >= kMaxNameLength) {
      return reader.skip(SIZE_MAX);
    }
  }
}

struct RecordOutline {
  DnsType type;
  size_t dataLength;
};

RecordOutline skipRecord(ByteReader& reader) {
  skipDomainName(reader);
  const auto type = DnsType(reader.u16());
  reader.skip(sizeof(uint16_t) + sizeof(uint32_t));
  const size_t dataLength = reader.u16();
  reader.skip(dataLength);
  return {type, dataLength};
}

// In the readers of data, `message` ends where the record's data ends.
bool readDataWithNames(Bytes message, size_t at, ResourceRecord& rr) {
  const DataLayout layout = layoutOf(rr.rrtype);
  WireWriter out(rr.rdata);
  out.bytes(clip(message, at, layout.prefix));
  Position next = at + layout.prefix;
  for (size_t i = 0; i < layout.names; ++i) {
    DomainName name;
    if (!(next = readDomainName(message, *next, name))) return false;
    out.bytes(NameView(name).wire());
  }
  if (*next + layout.suffix != message.size()) return false;
  out.bytes(message.subspan(*next));
  return true;
}

bool readTypeBitmap(Bytes message, size_t at, ResourceRecord& rr) {
  DomainName nextName;
  const Position afterName = readDomainName(message, at, nextName);
  if (!afterName) {
    logError("GetLargeResourceRecord: Malformed NSEC nextname");
    return false;
  }
  ByteReader reader(message.subspan(*afterName));
  const uint8_t window = reader.u8();
  const Bytes bitmap = reader.take(reader.u8());
  if (reader.failed() || reader.remaining() || window != 0 || bitmap.size() > kTypeBitmapSize) {
    return false;
  }
  std::fill_n(rr.rdata.begin(), kTypeBitmapSize, 0);
  std::ranges::copy(bitmap, rr.rdata.begin());
  return true;
}

bool readPlainData(Bytes data, ResourceRecord& rr) {
  if (data.size() > rr.rdata.size()) return false;
  setData(rr, data);
  const size_t needed = RecordDataLength(rr, Measure::Full);
  return isAddressType(rr.rrtype) ? needed == data.size() : needed <= data.size();
}

bool readData(Bytes message, size_t at, ResourceRecord& rr) {
  if (lacksData(rr)) return true;
  if (layoutOf(rr.rrtype).names) return readDataWithNames(message, at, rr);
  if (rr.rrtype == DnsType::NSEC) return readTypeBitmap(message, at, rr);
  if (rr.rrtype == DnsType::OPT) return readOptionTable(message.subspan(at), rr);
  return readPlainData(message.subspan(at), rr);
}

}  // namespace

Position readDomainName(Bytes message, size_t at, DomainName& name) {
  Position end;
  WireWriter out(name.bytes);
  size_t runStart = at;
  while (at < message.size() && !out.failed()) {
    const size_t length = message[at];
    if ((length & kPointerMark) == kPointerMark) {
      ByteReader reader(message.subspan(at));
      const size_t target = reader.u16() & kPointerOffsetMask;
      if (reader.failed() || target >= runStart) break;
      if (!end) end = at + reader.position();
      at = runStart = target;
      continue;
    }
    if (length > kMaxLabelLength) break;
    out.bytes(clip(message, at, 1 + length));
    at += 1 + length;
    if (length == 0 && !out.failed()) return end.value_or(at);
  }
  name = {};
  return {};
}

uint16_t countOf(const MessageHeader& header, Section section) {
  if (section == Section::Answers) return header.answers;
  return section == Section::Authorities ? header.authorities : header.additionals;
}

RecordKind kindOf(Section section) {
  if (section == Section::Answers) return RecordKindAnswer;
  return section == Section::Authorities ? RecordKindAuthority : RecordKindAdditional;
}

Position locateSection(const ReceivedMessage& message, Section section) {
  const MessageHeader& header = message.header;
  ByteReader reader(message.bytes);
  reader.skip(kHeaderSize);
  for (int i = 0; i < header.questions && !reader.failed(); ++i) {
    skipDomainName(reader);
    reader.skip(2 * sizeof(uint16_t));
  }
  const int earlierRecords = (section > Section::Answers ? header.answers : 0) +
                             (section > Section::Authorities ? header.authorities : 0);
  for (int i = 0; i < earlierRecords && !reader.failed(); ++i) skipRecord(reader);
  return reader.failed() ? Position() : reader.position();
}

Position locateOptRecord(const ReceivedMessage& message, size_t leastDataLength) {
  const Position start = locateSection(message, Section::Additionals);
  if (!start) return {};
  ByteReader reader(message.bytes);
  reader.skip(*start);
  for (int i = 0; i < message.header.additionals; ++i) {
    const size_t at = reader.position();
    const RecordOutline outline = skipRecord(reader);
    if (reader.failed()) break;
    if (outline.type == DnsType::OPT && outline.dataLength >= leastDataLength) return at;
  }
  return {};
}

Position readRecord(const ReceivedMessage& message, size_t at, InterfaceId id, RecordKind section,
                    ResourceRecord& rr, RecordBuffer& buffer) {
  rr = {.InterfaceID = id, .name = buffer.name, .rdata = buffer.data};
  const Position afterName = readDomainName(message.bytes, at, buffer.name);
  if (!afterName) return {};
  rr.nameHash = DomainNameHash(rr.name);

  ByteReader reader(message.bytes.subspan(*afterName));
  rr.rrtype = DnsType(reader.u16());
  const uint16_t classField = reader.u16();
  rr.rrclass = classField & ~kCacheFlushBit;
  rr.ttl = reader.u32();
  if (rr.ttl != kRemovalTtl) rr.ttl = std::min(rr.ttl, kLongestLifetime);
  rr.dataLength = reader.u16();
  reader.skip(rr.dataLength);
  if (reader.failed()) return {};

  // A unicast answer that is not truncated holds the whole set.
  const bool isUnique =
      (classField & kCacheFlushBit) || (!isSet(id) && !message.header.isTruncated());
  const size_t end = *afterName + reader.position();
  if (readData(message.bytes.first(end), *afterName + kRecordFieldsSize, rr)) {
    rr.RecordType = RecordKind(section | (isUnique ? kUniqueBit : 0));
  } else {
    rr.RecordType = RecordKindNegative;
  }
  SetRecordRData(rr);
  return end;
}

}  // namespace mdns
