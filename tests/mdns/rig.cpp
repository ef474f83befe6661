/*
 * Runs a responder without network or threads: a test hands packets to the core directly, and the
 * core calls back into FakePlatform, which records what would have been sent. Answers, statuses
 * and log lines come in through plain callbacks that find their rig by a file-wide pointer, so one
 * rig should live at a time. The constructor sets that pointer, the log and the clock before it
 * starts the responder, because the start uses them. Time moves only through advance(), and
 * shutDown() finishes by hand what the periodic step would have completed.
 */
#include "mdns/rig.h"

#include <algorithm>
#include <utility>

#include "mdns/core/deregistration.h"
#include "mdns/core/host_name.h"
#include "mdns/core/proxy_service.h"
#include "mdns/core/questions.h"
#include "mdns/core/receive.h"
#include "mdns/core/registration.h"
#include "mdns/log.h"
#include "mdns/random.h"
#include "mdns/unicast/configuration.h"
#include "mdns/unicast/search_domains.h"
#include "mdns/wire/record_display.h"

namespace mdns {
namespace {

// At 1024 ticks a second the wrap comes about 1.47 seconds after the start, so even short tests
// cross it.
constexpr Time kStartTime = Time(0) - 1501;

Rig* currentRig = nullptr;

// Valid only for sockets from FakePlatform::mDNSPlatformOpenTCP, which makes each one a
// FakeConnection.
FakeConnection& connectionOf(TCPSocket& socket) { return static_cast<FakeConnection&>(socket); }

void noteAnswer(mDNS&, Question&, const ResourceRecord* rr, AnswerEvent event) {
  const std::string whole = RecordDisplayString(*rr);
  const std::string head = formatText("%4d %##s %s ", {rr->dataLength, rr->name, rr->rrtype});
  currentRig->events.push_back(
      "-+~"[int(event)] +
      (rr->isNegative() ? "none" : whole.substr(std::min(head.size(), whole.size()))));
}

// The generic second parameter lets this serve both single records and whole services.
void noteStatus(mDNS&, auto&, Status status) { currentRig->statuses.push_back(status); }

}  // namespace

Status FakePlatform::mDNSPlatformInit(mDNS& m) {
  m.DisplayLabel = m.HostNameLabel = labelOf("host");
  mDNS_SetFQDN(m);
  ethernet.InterfaceID = kEthernet;
  ethernet.Address = kHostAddress;
  ethernet.NetMask = IPv4Address{255, 255, 255, 0};
  ethernet.HardwareAddress = {2, 2, 2, 2, 2, 2};
  ethernet.InterfaceName = "eth0";
  ethernet.PublishRecords = m.AdvertiseAddresses;
  ethernet.MulticastCapable = true;
  mDNSCoreInitComplete(m, mDNS_RegisterInterface(m, ethernet, false));
  return m.PlatformStatus;
}

// Each deregistration takes the head off the list, which ends the loop. A connection with null
// info was closed before and must not be released again.
void FakePlatform::mDNSPlatformClose(mDNS& m) {
  while (m.InterfaceList) mDNS_DeregisterInterface(m, *m.InterfaceList, false);
  for (FakeConnection& connection : connections) {
    if (connection.info) ReleaseTCPConnection(connection.info);
  }
}

Status FakePlatform::mDNSPlatformSendUDP(Bytes datagram, InterfaceId, UDPSocket*,
                                         const IpAddress& destination, uint16_t port) {
  // The bytes are copied, since the datagram is only a view of the caller's buffer.
  sent.push_back({{datagram.begin(), datagram.end()}, destination, port});
  return StatusOk;
}

TCPSocket* FakePlatform::mDNSPlatformOpenTCP(bool useTls, uint16_t& sourcePort) {
  // Taken before the connection is added, so the first gets port 50000 and the next 50001. The
  // list keeps the returned pointer valid as others follow.
  sourcePort = uint16_t(50000 + connections.size());
  return &connections.emplace_back(FakeConnection{{useTls}});
}

Status FakePlatform::mDNSPlatformConnectTCP(TCPSocket& socket, const IpAddress&, uint16_t, NameView,
                                            InterfaceId, TCPCallback, tcpInfo& info) {
  // The callback is not kept. A test carries the connection on through info.
  connectionOf(socket).info = &info;
  return connectResult;
}

int FakePlatform::mDNSPlatformTCPRead(TCPSocket& socket, std::span<uint8_t> room, bool& closed) {
  Buffer& waiting = connectionOf(socket).toBeRead;
  const size_t count = std::min(room.size(), waiting.size());
  std::copy_n(waiting.begin(), count, room.begin());
  waiting.erase(waiting.begin(), waiting.begin() + ptrdiff_t(count));
  // The end is reported only once the waiting bytes are used up. With 5 waiting and room for 2,
  // reads give 2, 2 and 1, and then 0 with closed set if the peer has closed.
  closed = count == 0 && connectionOf(socket).isClosedByPeer;
  return int(count);
}

int FakePlatform::mDNSPlatformTCPWrite(TCPSocket& socket, Bytes bytes) {
  Buffer& written = connectionOf(socket).written;
  // Recorded even when the write is then reported as failed.
  written = written + Buffer(bytes.begin(), bytes.end());
  return writesFail ? -1 : int(bytes.size());
}

// The entry stays in connections, so a test can still look at what was written.
void FakePlatform::mDNSPlatformCloseTCP(TCPSocket& socket) { connectionOf(socket).info = nullptr; }

void FakePlatform::mDNSPlatformSendFrame(Bytes frame, InterfaceId) {
  frames.emplace_back(frame.begin(), frame.end());
}

void FakePlatform::mDNSPlatformReadDNSConfig(mDNS& m, bool wantServers, bool wantSearchDomains,
                                             DomainName*) {
  // Finds a known entry and clears its deletion mark, or appends a new one. Entries that are no
  // longer configured keep their mark.
  const auto confirm = [](auto& list, auto isSame) -> auto& {
    const auto known = std::find_if(list.begin(), list.end(), isSame);
    if (known == list.end()) return list.emplace_back();
    known->isToBeDeleted = false;
    return *known;
  };
  for (const DNSServer& server : wantServers ? servers : std::vector<DNSServer>()) {
    confirm(m.ServerList, [&](const DNSServer& known) {
      return mDNSAddressesEqual(known.address, server.address);
    }) = server;
  }
  for (const std::string& domain : wantSearchDomains ? searchDomains : Lines()) {
    confirm(searchList(), [&](const SearchDomainEntry& known) {
      return DomainNamesEqual(known.domain, nameOf(domain));
    }).domain = nameOf(domain);
  }
}

void setKey(CredentialEntry& entry, std::string_view domain, std::string_view keyName,
            std::string_view secret) {
  entry.domain = nameOf(domain);
  entry.keyName = nameOf(keyName);
  // Each pad byte is the secret's byte under XOR, so 0x61 gives 0x57 and 0x3D. The loop runs on
  // past a short secret and relies on byteAt for the padding there.
  for (size_t i = 0; i < entry.innerPad.size(); ++i) {
    entry.innerPad[i] = byteAt(bytesOf(secret), i) ^ 0x36;
    entry.outerPad[i] = byteAt(bytesOf(secret), i) ^ 0x5C;
  }
}

Rig::Rig(size_t cacheEntries, bool advertise) : cache(cacheEntries) {
  currentRig = this;
  logSettings = {.loggingEnabled = true,
                 .packetLogging = true,
                 .writer = [](const char*, const char* text, LogLevel) {
                   currentRig->log.emplace_back(text);
                 }};

  // The first random number is the offset of the responder's time.
  seedRandom(1);
  // The responder will draw its offset from the same seed. Drawing it here first and subtracting
  // it makes wall time plus offset come out at kStartTime; the second seeding lets the responder
  // draw that number again.
  wallTicks_ = (kStartTime - mDNSRandomUpTo(UINT32_MAX)).count();
  seedRandom(1);
  advance(0);
  // This platform starts, and a test that spoils it reads PlatformStatus.
  static_cast<void>(mDNS_Init(m, platform, cache, advertise, nullptr, nullptr));
}

Rig::~Rig() {
  // Shutting down still logs into this rig, so the writer is removed only afterwards.
  shutDown();
  logSettings = {};
}

void Rig::shutDown() {
  if (!std::exchange(isRunning_, false)) return;
  mDNS_StartExit(m);
  platform.searchDomains.clear();
  // It cannot fail.
  static_cast<void>(uDNS_SetupSearchDomains(m, false));
  // No periodic step will run any more, so remaining records and questions are ended here, before
  // the final exit. Each call must take the head off its list or its loop would not end.
  locked([&] {
    while (m.DuplicateList) CompleteDeregistration(m, *m.DuplicateList);
    while (m.RecordList) CompleteDeregistration(m, *m.RecordList);
    // Each is listed, so it stops.
    while (m.QuestionList) static_cast<void>(mDNS_StopQuery_internal(m, *m.QuestionList));
  });
  mDNS_FinalExit(m);
}

// Computed without the lock. After a step back of the clock it lags until the responder next takes
// its lock and adjusts TimeCorrection.
Time Rig::now() const { return Time(uint32_t(wallTicks_)) + m.TimeCorrection; }

void Rig::advance(Ticks ticks) {
  using TickCount = std::chrono::duration<int64_t, std::ratio<1, 1024>>;
  wallTicks_ += ticks;
  // Rounded up so that truncating back to ticks loses none: one tick is 976.5625 microseconds, and
  // 977 still makes one tick where 976 would make zero.
  clock.setWallTime(
      platform::WallTime(std::chrono::ceil<std::chrono::microseconds>(TickCount(wallTicks_))));
}

Question& Rig::ask(std::string_view name, DnsType type,
                   const std::function<void(Question&)>& adjust) {
  Question& q = questions.emplace_back();
  q.request() = {.qname = nameOf(name), .qtype = type, .callback = noteAnswer};
  // Runs before the start, so it can still change the request, the callback included.
  if (adjust) adjust(q);
  // A test of a refused start reads it from the question.
  static_cast<void>(mDNS_StartQuery(m, q));
  settleQuestions();
  return q;
}

void Rig::settleQuestions() {
  m.NewQuestionList = m.NewLocalQuestionList = nullptr;
  for (Question& q : each(m.QuestionList)) {
    // Duplicates are left without a socket. The port is the one to which unicast() sends by
    // default.
    if (q.isUnicast() && !q.duplicateOf) q.localSocket = &questionSocket_;
  }
}

AuthRecord& Rig::makeRecord(const Record& record, RecordKind kind, InterfaceId id) {
  AuthRecord& rr = records.emplace_back();
  rr.rdatastorage.reserve(record.data.size());
  // The last kind has to agree with the interface: LocalOnly records are kept apart from those for
  // any interface.
  mDNS_SetupResourceRecord(rr, {}, id, record.type, record.ttl, kind,
                           id == InterfaceId::LocalOnly ? AuthRecordLocalOnly : AuthRecordAny,
                           noteStatus, nullptr);
  rr.namestorage = nameOf(record.name);
  setData(rr.resrec, record.data);
  return rr;
}

AuthRecord& Rig::publish(const Record& record, RecordKind kind, InterfaceId id) {
  AuthRecord& rr = makeRecord(record, kind, id);
  // A refusal is noted beside the statuses from the callback; success adds nothing here.
  if (const Status status = mDNS_Register(m, rr)) statuses.push_back(status);
  return rr;
}

ServiceDescription Rig::printer(std::string_view domain) {
  return {.instance = labelOf("Printer"),
          .type = nameOf("_ipp._tcp"),
          .domain = nameOf(domain),
          .port = 631};
}

Status Rig::publishService(const ServiceDescription& description) {
  return mDNS_RegisterService(m, service, description, noteStatus, nullptr);
}

void Rig::useServers(std::vector<DNSServer> servers) {
  // The setup reads this list back through mDNSPlatformReadDNSConfig, so it is replaced first.
  platform.servers = std::move(servers);
  // It cannot fail.
  static_cast<void>(uDNS_SetupDNSConfig(m));
}

void Rig::becomeSleepProxy() {
  locked([&] { mDNSCoreBeSleepProxyServer_internal(m, 10, 20, 30, 40); });
}

void Rig::multicast(const Packet& packet, const IpAddress& source, uint16_t port) {
  mDNSCoreReceive(
      m, packet.bytes,
      {Transport::Udp, source, port, kMulticastGroupIPv4, kMulticastDnsPort, kEthernet});
}

void Rig::unicast(const Packet& packet, const IpAddress& source, uint16_t port, uint16_t toPort) {
  mDNSCoreReceive(m, packet.bytes, {Transport::Udp, source, port, kHostAddress, toPort, kEthernet});
}

Packet Rig::replyTo(const Question& q, uint16_t moreFlags) {
  // The root is passed as an empty name, not as the dot it would be printed as.
  const std::string name = NameView(q.qname).isRoot() ? "" : formatText("%##s", {q.qname});
  return response(q.targetQueryId, moreFlags).ask(name, q.qtype);
}

// The pointers lead into the responder's cache and hold only as long as those records stay in it.
std::vector<CacheRecord*> Rig::cached(std::string_view name) const {
  std::vector<CacheRecord*> found;
  for (CacheRecord& cr : cachedUnder(m, DomainNameHash(nameOf(name)), nameOf(name)))
    found.push_back(&cr);
  return found;
}

bool Rig::hasLogged(std::string_view text) const {
  return std::ranges::any_of(log,
                             [&](const std::string& line) { return line.find(text) != line.npos; });
}

Lines Rig::inconsistencies() const {
  Lines found;
  for (const std::string& line : log) {
    // A peer can put a blank into a line only after a name, and so after a dot.
    const std::string own = line.substr(0, line.find('.'));
    for (const char* sign :
         {"mDNS_busy (", "already set", "already in use for", "!= m->", "cannot fail"}) {
      if (own.find(sign) != own.npos) found.push_back(line);
    }
  }
  return found;
}

}  // namespace mdns
