/*
 * Turns DNS messages into log text, as a full dump, a table of bytes or a one-line summary.
 * LogMessageDump writes the headline and the questions, then hands a position from one record
 * section to the next. Once a record cannot be read the position is empty, and each later section
 * logs its heading and the error but no records.
 */
#include "mdns/core/message_dump.h"

#include <memory>
#include <string>
#include <utility>

#include "mdns/core/message_io.h"
#include "mdns/log.h"

namespace mdns {
namespace {

// Indexed by opcode. Plain queries have an empty name, and the others end in a space so that the
// next word can follow directly.
constexpr const char* kOpcodeNames[] = {"", "Iquery ", "Status ", "Unused3 ", "Notify ", "Update "};
constexpr const char* kResponseCodeNames[] = {"NoErr",   "FormErr", "ServFail", "NXDomain",
                                              "NotImpl", "Refused", "YXDomain", "YXRRSet",
                                              "NXRRSet", "NotAuth", "NotZone"};
constexpr std::pair<uint16_t, const char*> kFlagNames[] = {
    {kFlagAuthoritative, "AA "},      {kFlagTruncated, "TC "},     {kFlagRecursionDesired, "RD "},
    {kFlagRecursionAvailable, "RA "}, {kFlagAuthenticData, "AD "}, {kFlagCheckingDisabled, "CD "}};

const char* nameAt(std::span<const char* const> names, size_t index) {
  return index < names.size() ? names[index] : "??";
}

std::string directionText(Status status, Direction direction) {
  const bool isSent = direction == Direction::Sent;
  if (status == StatusOk) return isSent ? "Sent" : "Received";
  // The stems are completed by the format, to "Sending" and "Receiving".
  return formatText("ERROR %d %sing", {status, isSent ? "Send" : "Receiv"});
}

const char* transportText(Transport transport) {
  return transport == Transport::Udp ? "UDP" : transport == Transport::Tcp ? "TCP" : "TLS";
}

// With the AA and RD flags set this gives "AA RD ", and the headline puts "ID:" straight after it.
// With no flags nothing is left over.
std::string flagsText(uint16_t flags) {
  std::string text;
  for (const auto& [flag, name] : kFlagNames) {
    if (flags & flag) text += name;
  }
  return text;
}

void logHeadline(Status status, Direction direction, const ReceivedMessage& message,
                 const Envelope& envelope) {
  const MessageHeader& header = message.header;
  // The port follows this text directly in the headline, as in "port 5353" for a sent message. A
  // received one shows the sender's address and a colon before it.
  const std::string source =
      direction == Direction::Sent ? "port " : formatText("%#a:", {envelope.source});
  const std::string destination =
      envelope.destination.isSet()
          ? formatText(" to %#a:%d", {envelope.destination, envelope.destinationPort})
          : "";
  logError("-- %s %s DNS %s%s (flags %04X) RCODE: %s (%d) %sID: %d %d bytes from %s%d%s%s --",
           directionText(status, direction), transportText(envelope.transport),
           nameAt(kOpcodeNames, (header.flags & kOpcodeMask) >> kOpcodeShift),
           header.flags & kFlagResponse ? "Response" : "Query", header.flags,
           nameAt(kResponseCodeNames, size_t(header.responseCode())), header.responseCode(),
           flagsText(header.flags), header.id, message.bytes.size(), source, envelope.sourcePort,
           destination, header.isTruncated() ? " (truncated)" : "");
}

}  // namespace

// Returns the position after the section, or an empty one if a record could not be read. An empty
// position may also be passed in.
Position LogSectionRecords(const ReceivedMessage& message, Position at, Section section,
                           const char* heading) {
  // This is the number that the header claims. The message may end before that many records are
  // read.
  const int count = countOf(message.header, section);
  logError("%2d %s", count, heading);

  // The responder's own buffer may be in use while a message is sent.
  const auto buffer = std::make_unique<RecordBuffer>();
  for (int i = 0; at && i < count; ++i) {
    ResourceRecord rr;
    at = readRecord(message, *at, InterfaceId::Any, kindOf(section), rr, *buffer);
    // The record is logged before the next turn reads into the same buffer.
    if (at) logError("%2d TTL%8d %s", i, rr.ttl, rr);
  }
  if (!at) logError("ERROR: Premature end of packet data");
  return at;
}

void LogMessageDump(Status status, Direction direction, const ReceivedMessage& message,
                    const Envelope& envelope) {
  logHeadline(status, direction, message, envelope);

  // An update message uses the same four sections for other things, so three of them get other
  // headings. The additional records keep theirs.
  const bool isUpdate = (message.header.flags & kOpcodeMask) == kOpcodeUpdate;
  logError("%2d %s", message.header.questions, isUpdate ? "Zone" : "Questions");
  int index = 0;
  readQuestions(message, InterfaceId::Any, [&](const Question& q, size_t) {
    logError("%2d %##s %s", index++, q.qname, q.qtype);
  });

  // The position after the questions is found separately, as the loop over them above does not
  // keep one.
  Position at = locateSection(message, Section::Answers);
  at = LogSectionRecords(message, at, Section::Answers, isUpdate ? "Prerequisites" : "Answers");
  at = LogSectionRecords(message, at, Section::Authorities, isUpdate ? "Updates" : "Authorities");
  LogSectionRecords(message, at, Section::Additionals, "Additionals");
  logError("--------------");
}

void logBytes(Bytes bytes) {
  constexpr size_t kBytesPerLine = 16;
  // Leaves early so that no lines are built when logging is off.
  if (!logSettings.loggingEnabled) return;
  for (size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine) {
    std::string line = formatText("%04X", {offset});
    // The last line may be short: 20 bytes give a line at 0000 with 16 of them and a line at 0010
    // with 4.
    for (const uint8_t byte : clip(bytes, offset, kBytesPerLine)) {
      line += formatText(" %02X", {byte});
    }
    logInfo("%s", line);
  }
}

// The size given leaves out the header. The message must hold at least a whole header, because the
// subtraction is unsigned.
std::string summaryOf(const ReceivedMessage& message, const Envelope& envelope) {
  return formatText(
      "from %#-15a:%-5d to %#-15a:%-5d on 0x%p with %2d Question%s %s %d bytes",
      {envelope.source, envelope.sourcePort, envelope.destination, envelope.destinationPort,
       envelope.InterfaceID, message.header.questions, message.header.questions == 1 ? "" : "s",
       recordCountsOf(message.header), message.bytes.size() - kHeaderSize});
}

// Just a count of one takes the singular: 1 gives "Authority", while 0 and 2 give "Authorities".
std::string recordCountsOf(const MessageHeader& header) {
  return formatText("%2d Answer%s %2d Authorit%s %2d Additional%s",
                    {header.answers, header.answers == 1 ? "" : "s", header.authorities,
                     header.authorities == 1 ? "y" : "ies", header.additionals,
                     header.additionals == 1 ? "" : "s"});
}

}  // namespace mdns
