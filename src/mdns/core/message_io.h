// Reading the parts of a received message, and sending a finished one. A received record is read
// into the responder's `rec`, for which the lock must be held.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "mdns/core/cache.h"
#include "mdns/status.h"
#include "mdns/wire/message_reader.h"
#include "mdns/wire/options.h"

namespace mdns {

struct TCPSocket;

// Overwrites the question. One that has not come on an interface counts as a unicast question.
Position ReadDNSQuestion(const ReceivedMessage& message, size_t at, InterfaceId id, Question& q);

// `visit` is also given the position after the question. False when one could not be read.
bool readQuestions(const ReceivedMessage& message, InterfaceId id,
                   const std::function<void(Question&, size_t end)>& visit);

std::optional<Question> readFirstQuestion(const ReceivedMessage& message);

Position GetLargeResourceRecord(mDNS& m, const ReceivedMessage& message, size_t at, InterfaceId id,
                                RecordKind section, LargeCacheRecord& large);

// Visits each record, malformed ones too, for as long as `visit` answers true. False when a record
// could not be read.
bool readSection(mDNS& m, const ReceivedMessage& message, Section section, InterfaceId id,
                 const std::function<bool(ResourceRecord&)>& visit);

// Those of the first OPT record that has at least this much data.
std::vector<Option> readOptions(mDNS& m, const ReceivedMessage& message, size_t leastDataLength);

std::optional<LLQOption> readLLQOption(mDNS& m, const ReceivedMessage& message);

// In seconds; 0 without one.
uint32_t readUpdateLease(mDNS& m, const ReceivedMessage& message);

// Does nothing, with success, unless the credentials are for a private zone.
bool putHINFO(const mDNS& m, DNSMessage& message, const CredentialEntry* credentials);

// Where a message goes, and how.
struct Route {
  IpAddress destination;
  uint16_t port = 0;
  InterfaceId InterfaceID = InterfaceId::Any;
  UDPSocket* source = nullptr;
  TCPSocket* connection = nullptr;  // null for a datagram
};

// Signs with the credentials, unless the message is signed already. The message is as it was
// afterwards.
Status mDNSSendDNSMessage(mDNS& m, DNSMessage& message, const Route& route,
                          const CredentialEntry* credentials = nullptr);

}  // namespace mdns
