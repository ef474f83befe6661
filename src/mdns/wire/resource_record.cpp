/*
 * Measures, checks, hashes, compares and edits the data of records in memory. layoutOf describes a
 * type as fixed bytes, names and more fixed bytes, and DataFields applies that to a store, so
 * types with names share one path. An NSEC record stores a bitmap of fixed size while its
 * dataLength is the length on the wire, so its bitmap is read from rdata and not through data().
 * SetRecordRData derives length, estimate and hash; it has to run after setTarget or setData,
 * because sameContent trusts those values before it looks at the data.
 */
#include "mdns/wire/resource_record.h"

#include <algorithm>

#include "primitives/byte_order.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

constexpr size_t kServicePortOffset = 4;

bool isStringList(Bytes data) {
  // Hops from one length byte to the next and must land exactly on the end. 02 61 62 reaches 3 of
  // 3 and passes; 03 61 62 reaches 4 and fails, as does empty data.
  size_t at = 0;
  while (at < data.size()) at += 1 + size_t{data[at]};
  return !data.empty() && at == data.size();
}

// Bytes left over after the name are refused, just like a name that is cut short.
bool endsInName(Bytes data, size_t prefix) {
  const NameView name(clip(data, prefix));
  return name.isValid() && prefix + name.length() == data.size();
}

size_t lengthWithNames(const ResourceRecord& rr, Measure measure) {
  const DataLayout layout = layoutOf(rr.rrtype);
  const DataFields fields(rr.rrtype, rr.rdata);
  size_t length = layout.prefix + layout.suffix;
  for (const NameView name : fields.names()) {
    // The estimate measures each name against the owner name, which stands before the data in a
    // message.
    length += measure == Measure::Estimate ? EstimateNameLength(name, rr.name) : name.length();
  }
  return length;
}

size_t nsecLength(const ResourceRecord& rr, Measure measure) {
  constexpr size_t kWindowHeaderSize = 2;
  const size_t bitmap = trimmedBitmapOf(rr).size();
  // The estimate counts the name as a pointer because it repeats the owner name. Types 1 and 28
  // need 4 bitmap bytes, so the estimate is 2 + 2 + 4 = 8.
  return (measure == Measure::Estimate ? kPointerSize : rr.name.length()) +
         (bitmap ? kWindowHeaderSize + bitmap : 0);
}

Bytes bitmapOf(Bytes store) { return clip(store, 0, kTypeBitmapSize); }

}  // namespace

DataLayout layoutOf(DnsType type) {
  switch (type) {
    case DnsType::NS:
    case DnsType::CNAME:
    case DnsType::PTR:
    case DnsType::DNAME:
      return {.names = 1};
    case DnsType::MX:
    case DnsType::AFSDB:
    case DnsType::RT:
    case DnsType::KX:
      return {.prefix = 2, .names = 1};
    case DnsType::SRV:
      return {.prefix = 6, .names = 1};
    case DnsType::RP:
      return {.names = 2};
    case DnsType::PX:
      return {.prefix = 2, .names = 2};
    case DnsType::SOA:
      return {.names = 2, .suffix = 20};
    default:
      return {};
  }
}

// The parts are views into the store, which must outlive them. A type without a layout gets empty
// parts, so callers turn to rr.data() when there are no names.
DataFields::DataFields(DnsType type, Bytes store) {
  const DataLayout layout = layoutOf(type);
  prefix = clip(store, 0, layout.prefix);
  store = clip(store, layout.prefix);
  for (; nameCount < layout.names; ++nameCount) {
    nameSlots[nameCount] = NameView(store);
    store = clip(store, nameSlots[nameCount].length());
  }
  suffix = clip(store, 0, layout.suffix);
}

bool lacksData(const ResourceRecord& rr) {
  // In a DNS update, class ANY without data deletes a set of records, so the empty data is meant.
  return rr.isNegative() || (rr.rrclass == kClassAny && rr.dataLength == 0);
}

std::optional<NameView> targetOf(const ResourceRecord& rr) {
  const DataLayout layout = layoutOf(rr.rrtype);
  if (layout.names != 1 || lacksData(rr)) return {};
  return NameView(clip(rr.rdata, layout.prefix));
}

void setTarget(ResourceRecord& rr, NameView target) {
  const DataLayout layout = layoutOf(rr.rrtype);
  if (layout.names != 1) return;
  // Copied first because the target may itself lie in the store that is overwritten.
  const DomainName copy = copyOf(target);
  const DataStore room = clip(rr.rdata, layout.prefix);
  std::ranges::copy(clip(NameView(copy).wire(), 0, room.size()), room.begin());
}

void setData(ResourceRecord& rr, Bytes data) {
  // Data longer than the store is cut to its size, and data that already starts there only gets a
  // new length.
  data = clip(data, 0, rr.rdata.size());
  if (data.data() != rr.rdata.data()) std::ranges::copy(data, rr.rdata.begin());
  rr.dataLength = uint16_t(data.size());
}

uint16_t servicePortOf(const ResourceRecord& srv) {
  return primitives::ByteReader(clip(srv.rdata, kServicePortOffset)).u16();
}

void setServicePort(ResourceRecord& srv, uint16_t port) {
  const DataStore field = clip(srv.rdata, kServicePortOffset);
  if (field.size() >= sizeof port) primitives::storeBig<uint16_t>(field.data(), port);
}

std::array<uint32_t, 5> zoneNumbersOf(const ResourceRecord& soa) {
  primitives::ByteReader reader(DataFields(soa.rrtype, soa.rdata).suffix);
  return {reader.u32(), reader.u32(), reader.u32(), reader.u32(), reader.u32()};
}

bool listsType(const ResourceRecord& nsec, DnsType type) {
  // The shift binds before the and. Type 28 tests byte 3 with 0x80 >> 4 = 0x08.
  return byteAt(bitmapOf(nsec.rdata), size_t(type) / 8) & 0x80 >> size_t(type) % 8;
}

Bytes trimmedBitmapOf(const ResourceRecord& nsec) {
  Bytes bitmap = bitmapOf(nsec.rdata);
  while (!bitmap.empty() && bitmap.back() == 0) bitmap = bitmap.first(bitmap.size() - 1);
  return bitmap;
}

// For NSEC itself and for types from ANY up the answer is false, whatever the bits say.
bool deniesType(const ResourceRecord& rr, DnsType type) {
  return rr.rrtype == DnsType::NSEC && !lacksData(rr) && type != DnsType::NSEC &&
         type < DnsType::Any && !listsType(rr, type);
}

// For types without a rule here the answer is the dataLength already in the record, so that must
// be set before the call.
uint16_t RecordDataLength(const ResourceRecord& rr, Measure measure) {
  if (lacksData(rr)) return 0;
  if (layoutOf(rr.rrtype).names) return uint16_t(lengthWithNames(rr, measure));
  switch (rr.rrtype) {
    case DnsType::A:
      return sizeof(IPv4Address);
    case DnsType::AAAA:
      return sizeof(IPv6Address);
    case DnsType::HINFO: {
      // Offset of the second string. 03 and three letters put it at 4; 02 and two letters there
      // make 4 + 1 + 2 = 7 in all.
      const size_t second = 1 + size_t{byteAt(rr.rdata, 0)};
      return uint16_t(second + 1 + byteAt(rr.rdata, second));
    }
    case DnsType::NSEC:
      return uint16_t(nsecLength(rr, measure));
    default:
      return rr.dataLength;
  }
}

uint16_t RecordDataMemoryLength(const ResourceRecord& rr) {
  return rr.rrtype == DnsType::NSEC && !lacksData(rr) ? kTypeBitmapSize : rr.dataLength;
}

bool CheckRecordData(DnsType type, size_t length, Bytes store) {
  const Bytes data = clip(store, 0, length);
  // NSEC is let through because its length includes the name on the wire and can exceed the stored
  // bitmap.
  if (data.size() < length && type != DnsType::NSEC) return false;
  switch (type) {
    case DnsType::A:
      return length == sizeof(IPv4Address);
    case DnsType::AAAA:
      return length == sizeof(IPv6Address);
    case DnsType::NS:
    case DnsType::MD:
    case DnsType::MF:
    case DnsType::CNAME:
    case DnsType::MB:
    case DnsType::MG:
    case DnsType::MR:
    case DnsType::PTR:
    case DnsType::MX:
    case DnsType::SRV:
      return endsInName(data, layoutOf(type).prefix);
    case DnsType::HINFO:
    case DnsType::MINFO:
    case DnsType::TXT:
      return isStringList(data);
    default:
      return true;
  }
}

// Data with one name hashes as that name, which is how the addresses of a service's host are found.
uint32_t RecordDataHash(const ResourceRecord& rr) {
  if (lacksData(rr) || rr.rrtype == DnsType::OPT) return 0;
  if (rr.rrtype == DnsType::NSEC) return hashOf(bitmapOf(rr.rdata));
  const DataFields fields(rr.rrtype, rr.rdata);
  if (fields.names().empty()) return hashOf(rr.data());

  // The prefix is left out, so SRV records that differ only in port hash alike, and SameRecordData
  // must tell them apart. Only SOA has a suffix to add.
  uint32_t sum = 0;
  for (const NameView name : fields.names()) sum += DomainNameHash(name);
  for (const uint32_t number : zoneNumbersOf(rr)) sum += number;
  return sum;
}

void SetRecordRData(ResourceRecord& rr, DataStore store, uint16_t length) {
  // Without a store the record keeps its data, and only the derived values are renewed.
  if (store.data()) {
    rr.rdata = store;
    rr.dataLength = length;
  }
  // The length comes first because the hash of data without names covers dataLength bytes.
  rr.dataLength = RecordDataLength(rr, Measure::Full);
  rr.estimatedLength = RecordDataLength(rr, Measure::Estimate);
  rr.dataHash = RecordDataHash(rr);
}

bool SameRecordData(const ResourceRecord& rr, Bytes otherStore, NameComparer sameName) {
  if (rr.rrtype == DnsType::OPT) return false;
  // Only this record is tested, so the caller must have matched type, class and length already, as
  // sameContent does.
  if (lacksData(rr)) return true;
  if (rr.rrtype == DnsType::NSEC) {
    return std::ranges::equal(bitmapOf(rr.rdata), bitmapOf(otherStore));
  }

  const DataFields ours(rr.rrtype, rr.rdata);
  const DataFields theirs(rr.rrtype, otherStore);
  if (ours.names().empty()) {
    return std::ranges::equal(rr.data(), clip(otherStore, 0, rr.dataLength));
  }
  // NS, CNAME, PTR and DNAME ignore the caller's comparer; it still decides for types such as SRV
  // and SOA.
  if (ours.nameCount == 1 && ours.prefix.empty()) sameName = DomainNamesEqual;
  return std::ranges::equal(ours.prefix, theirs.prefix) &&
         std::ranges::equal(ours.suffix, theirs.suffix) &&
         std::ranges::equal(ours.names(), theirs.names(), sameName);
}

bool hasName(const ResourceRecord& rr, uint32_t nameHash, NameView name) {
  return rr.nameHash == nameHash && DomainNamesEqual(rr.name, name);
}

bool sameContent(const ResourceRecord& a, const ResourceRecord& b) {
  // Cheap tests run first. Equal hashes prove nothing alone, so the data is compared last. An OPT
  // record is not even the same as itself.
  return a.rrtype == b.rrtype && a.rrclass == b.rrclass && a.dataLength == b.dataLength &&
         a.dataHash == b.dataHash && SameRecordData(a, b.rdata, DomainNamesEqual);
}

bool areIdentical(const ResourceRecord& a, const ResourceRecord& b) {
  // TTL and RecordType take no part, so records that differ only there count as identical.
  return a.nameHash == b.nameHash && sameContent(a, b) && DomainNamesEqual(a.name, b.name);
}

}  // namespace mdns
