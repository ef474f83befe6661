// Whole messages in the log.
#pragma once

#include <string>

#include "mdns/status.h"
#include "mdns/wire/message_reader.h"

namespace mdns {

enum class Direction { Received, Sent };

void LogMessageDump(Status status, Direction direction, const ReceivedMessage& message,
                    const Envelope& envelope);

// From `at` on, which may be none already.
Position LogSectionRecords(const ReceivedMessage& message, Position at, Section section,
                           const char* heading);

// For log lines: where a message has come from and what it holds, and only the latter.
std::string summaryOf(const ReceivedMessage& message, const Envelope& envelope);
std::string recordCountsOf(const MessageHeader& header);

// In hexadecimal, as information.
void logBytes(Bytes bytes);

}  // namespace mdns
