// What registered, cached and received records have in common.
//
// Data is held as it stands on the wire, with its names expanded. Only two types differ: an NSEC
// record holds just its bitmap, and an OPT record a table of options (see options.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "mdns/storage.h"
#include "mdns/wire/address.h"
#include "mdns/wire/domain_name.h"

namespace mdns {

struct DNSServer;

enum class DnsType : uint16_t {
  A = 1,
  NS = 2,
  MD = 3,
  MF = 4,
  CNAME = 5,
  SOA = 6,
  MB = 7,
  MG = 8,
  MR = 9,
  Null = 10,
  PTR = 12,
  HINFO = 13,
  MINFO = 14,
  MX = 15,
  TXT = 16,
  RP = 17,
  AFSDB = 18,
  RT = 21,
  PX = 26,
  AAAA = 28,
  SRV = 33,
  KX = 36,
  DNAME = 39,
  OPT = 41,
  NSEC = 47,
  TSIG = 250,
  Any = 255,
};

constexpr bool isAddressType(DnsType type) { return type == DnsType::A || type == DnsType::AAAA; }

constexpr uint16_t kClassInternet = 1;
constexpr uint16_t kClassAny = 255;
constexpr uint16_t kCacheFlushBit = 0x8000;       // in the class of a record
constexpr uint16_t kUnicastResponseBit = 0x8000;  // in the class of a question

constexpr uint32_t kHostRecordTtl = 120;
constexpr uint32_t kStandardTtl = 4500;
constexpr uint32_t kRemovalTtl = 0xFFFFFFFF;  // in the events of a long-lived query

constexpr size_t kMaxDataLength = 8192;
constexpr size_t kTypeBitmapSize = 32;

enum RecordKind : uint8_t {
  RecordKindUnregistered = 0,
  RecordKindDeregistering = 1,
  RecordKindUnique = 2,  // still to be probed
  RecordKindAdvisory = 4,
  RecordKindShared = 8,
  RecordKindVerified = 0x10,
  RecordKindKnownUnique = 0x20,

  // Received records carry their section, and kUniqueBit if they are unique.
  RecordKindAdditional = 0x80,
  RecordKindAuthority = 0xA0,
  RecordKindAnswer = 0xC0,
  RecordKindNegative = 0xF0,  // also a received record whose data is malformed
};

constexpr uint8_t kUniqueBit = 0x10;
constexpr uint8_t kActiveSharedKinds = RecordKindAdvisory | RecordKindShared;
constexpr uint8_t kActiveUniqueKinds = RecordKindVerified | RecordKindKnownUnique;
constexpr uint8_t kActiveKinds = kActiveSharedKinds | kActiveUniqueKinds;
constexpr uint8_t kUniqueKinds = RecordKindUnique | kActiveUniqueKinds;

// Room for a record's data; its size is the most that the data may grow to.
using DataStore = std::span<uint8_t>;

struct ResourceRecord {
  bool isNegative() const { return RecordType == RecordKindNegative; }
  bool hasUniqueBit() const { return RecordType & kUniqueBit; }
  Bytes data() const { return clip(rdata, 0, dataLength); }

  RecordKind RecordType = RecordKindUnregistered;
  DnsType rrtype{};
  uint16_t rrclass = 0;
  uint32_t ttl = 0;  // seconds
  uint16_t dataLength = 0;
  uint16_t estimatedLength = 0;  // with names compressed against the record's own
  uint32_t nameHash = 0;
  uint32_t dataHash = 0;
  InterfaceId InterfaceID = InterfaceId::Any;
  NameView name;
  DataStore rdata;
  DNSServer* server = nullptr;  // of a record that came by unicast DNS
};

// Where the names stand in the data of a type.
struct DataLayout {
  size_t prefix = 0;
  size_t names = 0;
  size_t suffix = 0;
};

DataLayout layoutOf(DnsType type);

// Data that holds names, taken apart. Fields that the store is too short for are cut.
struct DataFields {
  DataFields(DnsType type, Bytes store);

  std::span<const NameView> names() const { return std::span(nameSlots).first(nameCount); }

  Bytes prefix;
  std::array<NameView, 2> nameSlots;
  size_t nameCount = 0;
  Bytes suffix;
};

// A record of class ANY without data stands for a whole set in an update.
bool lacksData(const ResourceRecord& rr);

// The name in data that holds exactly one.
std::optional<NameView> targetOf(const ResourceRecord& rr);

// Leaves the lengths and the hash to SetRecordRData. Does nothing for a type without a target.
void setTarget(ResourceRecord& rr, NameView target);

// As setTarget, for any other data. What does not fit is cut.
void setData(ResourceRecord& rr, Bytes data);

uint16_t servicePortOf(const ResourceRecord& srv);
void setServicePort(ResourceRecord& srv, uint16_t port);

// The five numbers that end an SOA record, the minimum TTL last.
std::array<uint32_t, 5> zoneNumbersOf(const ResourceRecord& soa);

bool listsType(const ResourceRecord& nsec, DnsType type);
Bytes trimmedBitmapOf(const ResourceRecord& nsec);

// Whether the record is an NSEC record which says that its name has no record of the type.
bool deniesType(const ResourceRecord& rr, DnsType type);

enum class Measure { Full, Estimate };
uint16_t RecordDataLength(const ResourceRecord& rr, Measure measure);

// How much of its store a copy of the record needs.
uint16_t RecordDataMemoryLength(const ResourceRecord& rr);

bool CheckRecordData(DnsType type, size_t length, Bytes store);
uint32_t RecordDataHash(const ResourceRecord& rr);

// Attaches the store, if one is given, and brings the lengths and the hash up to date.
void SetRecordRData(ResourceRecord& rr, DataStore store = {}, uint16_t length = 0);

// Data that is nothing but a name is always compared with DomainNamesEqual, and OPT data is never
// the same.
using NameComparer = bool (*)(NameView, NameView);
bool SameRecordData(const ResourceRecord& rr, Bytes otherStore, NameComparer sameName);

bool hasName(const ResourceRecord& rr, uint32_t nameHash, NameView name);

// The same type, class and data; identical records have the same name too.
bool sameContent(const ResourceRecord& a, const ResourceRecord& b);
bool areIdentical(const ResourceRecord& a, const ResourceRecord& b);

}  // namespace mdns
