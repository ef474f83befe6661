#include "mdns/core/message_io.h"

#include "mdns/core/message_dump.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/tsig.h"
#include "mdns/wire/message_writer.h"
#include "primitives/byte_order.h"
#include "primitives/byte_reader.h"
#include "primitives/scope_exit.h"

namespace mdns {
namespace {

bool writeAll(mDNS& m, TCPSocket& connection, Bytes bytes, const char* what) {
  const int written = m.Platform->mDNSPlatformTCPWrite(connection, bytes);
  if (written == int(bytes.size())) return true;
  logError("mDNSSendDNSMessage: write msg %s failed %d/%d", what, written, bytes.size());
  return false;
}

Status transmit(mDNS& m, Bytes wire, const Route& route) {
  if (!route.connection) {
    return m.Platform->mDNSPlatformSendUDP(wire, route.InterfaceID, route.source, route.destination,
                                           route.port);
  }
  std::array<uint8_t, 2> length;
  primitives::storeBig<uint16_t>(length.data(), uint16_t(wire.size()));
  const bool isSent = writeAll(m, *route.connection, length, "length") &&
                      writeAll(m, *route.connection, wire, "body");
  return isSent ? StatusOk : StatusConnectionFailed;
}

bool sign(const mDNS& m, DNSMessage& message, const CredentialEntry& credentials) {
  if (!putHINFO(m, message, &credentials)) {
    logError("mDNSSendDNSMessage: putHINFO failed msg %p end %p, limit %p", &message, message.size,
             kMaxMessageSize);
  }
  if (DNSDigest_SignMessage(message, credentials, 0)) return true;
  logError("mDNSSendDNSMessage: DNSDigest_SignMessage failed");
  return false;
}

void dumpSent(DNSMessage& message, const Route& route, Status status) {
  const bool usesTls = route.connection && route.connection->usesTls;
  const Transport stream = usesTls ? Transport::Tls : Transport::Tcp;
  LogMessageDump(status, Direction::Sent, {message.header, message.wire()},
                 {.transport = route.connection ? stream : Transport::Udp,
                  .sourcePort = route.source ? route.source->port : kMulticastDnsPort,
                  .destination = route.destination,
                  .destinationPort = route.port ? route.port : kMulticastDnsPort});
}

}  // namespace

Position ReadDNSQuestion(const ReceivedMessage& message, size_t at, InterfaceId id, Question& q) {
  q = {};
  q.InterfaceID = id;
  if (!isSet(id)) q.targetQueryId = UINT16_MAX;
  const Position afterName = readDomainName(message.bytes, at, q.qname);
  if (!afterName) return {};
  q.nameHash = DomainNameHash(q.qname);

  primitives::ByteReader reader(message.bytes.subspan(*afterName));
  q.qtype = DnsType(reader.u16());
  q.qclass = reader.u16();
  return reader.failed() ? Position() : *afterName + reader.position();
}

bool readQuestions(const ReceivedMessage& message, InterfaceId id,
                   const std::function<void(Question&, size_t)>& visit) {
  Position at = kHeaderSize;
  for (int i = 0; i < message.header.questions; ++i) {
    Question q;
    if (!(at = ReadDNSQuestion(message, *at, id, q))) return false;
    visit(q, *at);
  }
  return true;
}

std::optional<Question> readFirstQuestion(const ReceivedMessage& message) {
  Question q;
  if (message.header.questions == 0 ||
      !ReadDNSQuestion(message, kHeaderSize, InterfaceId::Any, q)) {
    return {};
  }
  return q;
}

Position GetLargeResourceRecord(mDNS& m, const ReceivedMessage& message, size_t at, InterfaceId id,
                                RecordKind section, LargeCacheRecord& large) {
  if (&large == &m.rec && large.resrec.RecordType != RecordKindUnregistered) {
    logError("GetLargeResourceRecord: m->rec appears to be already in use for %s", large.resrec);
  }
  static_cast<CacheState&>(large) = {
      .timeReceived = m.timenow, .nextRequiredQuery = m.timenow, .lastUsed = m.timenow};
  return readRecord(message, at, id, section, large.resrec, large.buffer);
}

bool readSection(mDNS& m, const ReceivedMessage& message, Section section, InterfaceId id,
                 const std::function<bool(ResourceRecord&)>& visit) {
  Position at = locateSection(message, section);
  for (int i = 0; at && i < countOf(message.header, section); ++i) {
    const primitives::ScopeExit release([&] { m.rec.release(); });
    at = GetLargeResourceRecord(m, message, *at, id, kindOf(section), m.rec);
    if (at && !visit(m.rec.resrec)) break;
  }
  return at.has_value();
}

std::vector<Option> readOptions(mDNS& m, const ReceivedMessage& message, size_t leastDataLength) {
  const Position at = locateOptRecord(message, leastDataLength);
  if (!at) return {};
  const primitives::ScopeExit release([&] { m.rec.release(); });
  if (!GetLargeResourceRecord(m, message, *at, InterfaceId::Any, RecordKindAdditional, m.rec)) {
    return {};
  }
  return optionsOf(m.rec.resrec);
}

std::optional<LLQOption> readLLQOption(mDNS& m, const ReceivedMessage& message) {
  for (const Option& option : readOptions(m, message, kOptionHeaderSize + kLLQOptionLength)) {
    if (option.code == OptionCode::LongLivedQuery) return option.llq;
  }
  return {};
}

uint32_t readUpdateLease(mDNS& m, const ReceivedMessage& message) {
  const auto options = readOptions(m, message, kOptionHeaderSize + kLeaseOptionLength);
  return !options.empty() && options[0].code == OptionCode::Lease ? options[0].lease : 0;
}

bool putHINFO(const mDNS& m, DNSMessage& message, const CredentialEntry* credentials) {
  if (!isPrivate(credentials)) return true;
  DomainName name;
  if (!AddDomainLabel(name, m.HostNameLabel) || !JoinDomainNames(name, credentials->domain)) {
    return false;
  }

  std::array<uint8_t, sizeof m.HardwareInfo + sizeof m.SoftwareInfo> data;
  WireWriter out(data);
  for (const Bytes text : {Bytes(m.HardwareInfo), Bytes(m.SoftwareInfo)}) {
    out.bytes(text.first(1 + size_t{text[0]}));
  }
  return putAdditional(message, name, DnsType::HINFO, kClassInternet, 0,
                       DataStore(data).first(out.size()));
}

Status mDNSSendDNSMessage(mDNS& m, DNSMessage& message, const Route& route,
                          const CredentialEntry* credentials) {
  if (message.size < kHeaderSize || message.size > kMaxMessageSize) {
    logError("mDNSSendDNSMessage: invalid message %p %p %d", &message, message.size,
             message.size - kHeaderSize);
    return StatusBadParameter;
  }
  const primitives::ScopeExit restore(
      [&message, header = message.header, size = message.size, isSigned = message.isSigned] {
        message.header = header;
        message.size = size;
        message.isSigned = isSigned;
      });

  const bool isReady = !credentials || message.isSigned || sign(m, message, *credentials);
  const Status status = isReady ? transmit(m, message.wire(), route) : StatusNoMemory;
  if (logSettings.packetLogging) dumpSent(message, route, status);
  return status;
}

}  // namespace mdns
