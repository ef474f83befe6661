// Reading names and records from what a peer sent. Each reader answers the offset after what it has
// read, or none when the message is malformed there.
#pragma once

#include <cstddef>
#include <optional>

#include "mdns/wire/message.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

using Position = std::optional<size_t>;

// Refuses reserved label types, pointers that do not lead back to before the labels that they end,
// and names over 256 bytes.
Position readDomainName(Bytes message, size_t at, DomainName& name);

enum class Section { Answers, Authorities, Additionals };

uint16_t countOf(const MessageHeader& header, Section section);
RecordKind kindOf(Section section);
Position locateSection(const ReceivedMessage& message, Section section);

// The first OPT record among the additionals that has at least this much data.
Position locateOptRecord(const ReceivedMessage& message, size_t leastDataLength);

// A received record with room for any name and data.
struct RecordBuffer {
  DomainName name;
  std::array<uint8_t, kMaxDataLength> data{};
};

// Fills `rr`, which then refers to `buffer`. Malformed data makes a negative record, and the
// message can be read on after it.
Position readRecord(const ReceivedMessage& message, size_t at, InterfaceId id, RecordKind section,
                    ResourceRecord& rr, RecordBuffer& buffer);

}  // namespace mdns
