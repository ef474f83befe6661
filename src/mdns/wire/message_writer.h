// Writing names, questions and records. What does not fit leaves a message as it was.
#pragma once

#include <cstdint>
#include <span>

#include "mdns/wire/message.h"
#include "mdns/wire/options.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

// Appends big-endian fields. One that would pass the end latches failed(), so a caller checks once.
class WireWriter {
 public:
  explicit WireWriter(std::span<uint8_t> buffer, size_t size = 0)
      : buffer_(buffer), size_(size), failed_(size > buffer.size()) {}

  void u8(uint8_t value) { bytes({&value, 1}); }
  void u16(uint16_t value);
  void u32(uint32_t value);
  void bytes(Bytes field);
  void fail() { failed_ = true; }

  bool failed() const { return failed_; }
  size_t size() const { return size_; }
  Bytes written() const { return clip(buffer_, 0, size_); }

 private:
  std::span<uint8_t> buffer_;
  size_t size_;
  bool failed_;
};

// Compression takes the writer's buffer for a message, and points to names that it already holds.
enum class Compression { Off, On };

void putDomainNameAsLabels(WireWriter& out, NameView name, Compression compression);
void putRecordData(WireWriter& out, const ResourceRecord& rr, Compression compression);
void putOptRData(WireWriter& out, const ResourceRecord& opt);

bool putQuestion(DNSMessage& message, NameView name, DnsType type, uint16_t qclass);

// `count` is the header's count of the section. An unregistered record is left out, with success.
bool PutResourceRecordTTLWithLimit(DNSMessage& message, uint16_t& count, const ResourceRecord& rr,
                                   uint32_t ttl, size_t limit = kMaxMessageSize);

// Appends an additional record of data that no registered record holds.
bool putAdditional(DNSMessage& message, NameView name, DnsType type, uint16_t rrclass, uint32_t ttl,
                   DataStore data);

// Appends an OPT record that holds this one option.
bool putOptionRecord(DNSMessage& message, const Option& option, uint32_t ttl);

}  // namespace mdns
