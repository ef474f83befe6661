// DNS messages (RFC 1035): one that is being built, and one that was received.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "mdns/storage.h"
#include "mdns/wire/address.h"

namespace mdns {

constexpr size_t kHeaderSize = 12;
constexpr size_t kMaxMessageSize = kHeaderSize + 8940;

// Type, class, TTL and data length, which follow a record's name.
constexpr size_t kRecordFieldsSize = 10;

// The two top bits of a byte that starts a compression pointer instead of a label.
constexpr uint8_t kPointerMark = 0xC0;
constexpr uint16_t kPointerOffsetMask = 0x3FFF;

constexpr uint16_t kFlagResponse = 0x8000;
constexpr uint16_t kOpcodeMask = 0x7800;
constexpr int kOpcodeShift = 11;
constexpr uint16_t kOpcodeUpdate = 5 << kOpcodeShift;
constexpr uint16_t kFlagAuthoritative = 0x0400;
constexpr uint16_t kFlagTruncated = 0x0200;
constexpr uint16_t kFlagRecursionDesired = 0x0100;
constexpr uint16_t kFlagRecursionAvailable = 0x0080;
constexpr uint16_t kFlagAuthenticData = 0x0020;
constexpr uint16_t kFlagCheckingDisabled = 0x0010;
constexpr uint16_t kResponseCodeMask = 0x000F;

enum class MessageKind : uint16_t {
  Query = 0,
  Response = kFlagResponse,
  Update = kOpcodeUpdate,
  UpdateResponse = kFlagResponse | kOpcodeUpdate,
};

enum class ResponseCode : uint8_t {
  NoError = 0,
  FormatError = 1,
  NameError = 3,
  Refused = 5,
  NameExists = 6,
  NoSuchRecordSet = 8,
  NotAuthoritative = 9,
};

// In an update the four sections are the zone, prerequisites, updates and additionals.
struct MessageHeader {
  MessageKind kind() const { return MessageKind(flags & (kFlagResponse | kOpcodeMask)); }
  ResponseCode responseCode() const { return ResponseCode(flags & kResponseCodeMask); }
  bool isTruncated() const { return flags & kFlagTruncated; }

  uint16_t id = 0;
  uint16_t flags = 0;
  uint16_t questions = 0;
  uint16_t answers = 0;
  uint16_t authorities = 0;
  uint16_t additionals = 0;
};

// It holds nothing, not even a header, until InitDNSMessageHeader.
struct DNSMessage {
  // The message as it is sent, with `header` written into it.
  Bytes wire();

  MessageHeader header;
  size_t size = 0;
  bool isSigned = false;
  std::array<uint8_t, kMaxMessageSize> bytes{};
};

void InitDNSMessageHeader(DNSMessage& message, uint16_t id, uint16_t flags);

// Refers to bytes that are not its own.
struct ReceivedMessage {
  // None when the bytes are too few for a header.
  static std::optional<ReceivedMessage> from(Bytes bytes);

  MessageHeader header;
  Bytes bytes;
};

enum class Transport { Udp, Tcp, Tls };

// How a message has come.
struct Envelope {
  bool isStream() const { return transport != Transport::Udp; }
  bool isMulticast() const { return !isStream() && IsMulticastDNSAddress(destination); }

  Transport transport = Transport::Udp;
  IpAddress source;
  uint16_t sourcePort = 0;
  IpAddress destination;  // of a datagram only
  uint16_t destinationPort = 0;
  InterfaceId InterfaceID = InterfaceId::Any;
};

}  // namespace mdns
