// The options of the OPT pseudo-record (RFC 6891) that the responder knows. The record's store
// holds them as a table of equal entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "mdns/ticks.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

enum class OptionCode : uint16_t { LongLivedQuery = 1, Lease = 2, Owner = 4 };

// Longer TTLs and leases would not fit the arithmetic of times.
constexpr uint32_t kLongestLifetime = 0x70000000 / TicksPerSecond;

constexpr size_t kOptionHeaderSize = 4;
constexpr uint16_t kLLQOptionLength = 18;
constexpr uint16_t kLeaseOptionLength = 4;
constexpr uint16_t kShortOwnerLength = 8;  // the host's address only
constexpr uint16_t kLongOwnerLength = 14;  // the interface's too; a password may follow

constexpr uint16_t kLLQVersion = 1;
enum class LLQOperation : uint16_t { Setup = 1, Refresh = 2, Event = 3 };

// RFC 8764.
struct LLQOption {
  uint16_t version = kLLQVersion;
  LLQOperation operation{};
  uint16_t error = 0;
  uint64_t id = 0;
  uint32_t lease = 0;  // seconds
};

// The sleeping host to which a record belongs.
struct OwnerData {
  bool isSet() const { return !isAllZero(Bytes(hostAddress).first(4)); }

  uint8_t version = 0;
  uint8_t sequence = 0;
  HardwareAddress hostAddress{};
  HardwareAddress interfaceAddress{};
  std::array<uint8_t, 6> password{};
};

// Shown in place of a wake-up password.
constexpr const char* kPasswordMask = "******";

// Of the last three members, only the one for its code has a meaning.
struct Option {
  OptionCode code{};
  uint16_t length = 0;  // as received
  LLQOption llq;
  uint32_t lease = 0;  // seconds
  OwnerData owner;
};

constexpr size_t kOptionEntrySize = 24;

std::vector<Option> optionsOf(const ResourceRecord& opt);

// Fills the table from the record's data on the wire, leaving out options that are not known.
// False when that is malformed or the table is full.
bool readOptionTable(Bytes wire, ResourceRecord& opt);

// False when the table is full.
bool appendOption(ResourceRecord& opt, const Option& option);

// The option as it is sent, which is never with a password. Empty for an unknown code.
std::vector<uint8_t> wireFormOf(const Option& option);

}  // namespace mdns
