// Sends messages to a responder that has its log on, is a sleep proxy, and has records, services
// and questions of all kinds. An input is a series of: a byte for the way and a pause, a length,
// and that many bytes.
#include <algorithm>
#include <cstdlib>

#include "mdns/core/deregistration.h"
#include "mdns/core/questions.h"
#include "mdns/core/receive.h"
#include "mdns/core/sleep.h"
#include "mdns/rig.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/search_domains.h"
#include "mdns/unicast/service_records.h"
#include "mdns/unicast/zone_lookup.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

// Plays two parts: the sender of one of the kWays, and a configured name server as well as the
// router in serveZones().
constexpr IPv4Address kRouter = {192, 168, 1, 1};
constexpr IPv6Address kLinkLocalNeighbour = {0xFE, 0x80, 1};

// Of every query and update, so that an input can guess it.
constexpr uint16_t kMessageId = 1;

// The position in this table is what an input's byte selects, so an entry added or moved changes
// what existing inputs do. A source port other than 5353, as in the second entry, marks a simple
// resolver that expects a conventional unicast reply.
const Envelope kWays[] = {
    {Transport::Udp, kNeighbour, 5353, kMulticastGroupIPv4, 5353, kEthernet},
    {Transport::Udp, kNeighbour, 1234, kMulticastGroupIPv4, 5353, kEthernet},
    {Transport::Udp, kNeighbour, 5353, kHostAddress, kProxyPort, kEthernet},
    {Transport::Udp, kStranger, 5353, kHostAddress, 5353, kEthernet},
    {Transport::Udp, kNameServer, 53, kHostAddress, kQuestionPort},
    {Transport::Udp, kRouter, 5351, kHostAddress, kQuestionPort},
    {Transport::Tcp, kNameServer, 53},
    {Transport::Udp, kNameServer, 53, kMulticastGroupIPv4, 5353},
    {Transport::Udp, kLinkLocalNeighbour, 5353, kMulticastGroupIPv6, 5353, kEthernet},
};

// The way after those: over the newest open connection, which no bytes at all close.
constexpr size_t kWayCount = std::size(kWays) + 1;

void require(bool holds) {
  if (!holds) std::abort();
}

void serveTheLink(Rig& rig) {
  rig.becomeSleepProxy();
  require(rig.publishService(Rig::printer()) == StatusOk);
  rig.publish({"a.local", DnsType::TXT, {0}}, RecordKindShared).needsGoodbye = true;
  // The same name, type and data twice, so that there is a duplicate to handle.
  for (int copies = 0; copies < 2; ++copies) {
    rig.publish({"a.local", DnsType::A, {10, 0, 0, 1}}, RecordKindKnownUnique);
  }
  rig.m.SleepNeedsWakeOnLAN = rig.platform.ethernet.NetWakeCapable = true;
  rig.locked([&] { mDNS_ActivateNetWake_internal(rig.m, rig.platform.ethernet); });
}

// The zone "b" is public, and "p" private.
void serveZones(Rig& rig, ServiceRecordSet& service) {
  mDNS& m = rig.m;
  rig.useServers({{.address = kNameServer}, {.address = kRouter}});
  setKey(m.CredentialList.emplace_back(), "p", "key", "secret");
  m.CredentialList.back().TunnelMode = true;

  // The call below takes pointers to IpAddress, so the constants need named copies of that type.
  const IpAddress host = kHostAddress;
  const IpAddress router = kRouter;
  mDNS_SetPrimaryInterfaceInfo(m, &host, nullptr, &router);
  rig.locked([&] { mDNS_AddDynDNSHostName(m, nameOf("h.b"), nullptr, nullptr); });
  m.StaticName = nameOf("s.b");
  // The service belongs to the caller and has to outlive the rig, which keeps it registered.
  require(mDNS_RegisterService(m, service, Rig::printer("b"), nullptr, nullptr) == StatusOk);
  rig.publish({"a.b", DnsType::TXT, {0}}, RecordKindShared);
  // Withdrawn as soon as it is published, so that messages can also meet a record that is leaving.
  // The flag has to be set before the deregistration.
  AuthRecord& leaving = rig.publish({"b", DnsType::TXT, {0}}, RecordKindShared);
  leaving.needsGoodbye = true;
  require(mDNS_Deregister(m, leaving) == StatusOk);
  rig.platform.searchDomains = {"b"};
  require(uDNS_SetupSearchDomains(m, true) == StatusOk);
}

// Asks for the same names several times with different options, so that one answer concerns
// several questions at once.
void askQuestions(Rig& rig) {
  const auto withIntermediates = [](Question& q) { q.returnIntermediates = true; };
  rig.ask("q.local", DnsType::A).callback = [](mDNS& m, Question& q, auto, auto) {
    // Its first answer stops it, and no other comes.
    static_cast<void>(mDNS_StopQuery(m, q));
  };
  rig.ask("q.local", DnsType::A, withIntermediates);
  rig.ask("q.local", DnsType::Any).unicastReplyRequested = rig.now();
  rig.ask("q.b", DnsType::A, withIntermediates);
  rig.ask("q.b", DnsType::A);
  rig.ask("u.local", DnsType::A, [](Question& q) { q.InterfaceID = InterfaceId::Unicast; });
  // The server is set by hand to the address from which several of the kWays come, so that their
  // messages can pass for its replies.
  for (const char* name : {"l.b", "l.p"}) {
    rig.ask(name, DnsType::PTR, [](Question& q) { q.longLived = true; }).llqServer = kNameServer;
  }
}

// These four do what a periodic step would.
void sendQueries(Rig& rig) {
  // The ids are overwritten after the questions have settled, so that kMessageId is what stands
  // when the message arrives.
  rig.settleQuestions();
  for (Question& q : each(rig.m.QuestionList)) {
    if (q.isUnicast()) q.targetQueryId = kMessageId;
  }
}

void sendProbesAndUpdates(mDNS& m) {
  const ResponderLock lock(m, "sendProbesAndUpdates");
  for (AuthRecord& rr : each(m.RecordList)) {
    // Each message stands for one probe. A unique record with a count of 3 is verified just before
    // the third message.
    if (rr.ProbeCount > 0 && --rr.ProbeCount == 0 && rr.kind() == RecordKindUnique) {
      rr.resrec.RecordType = RecordKindVerified;
    }
    // A lookup starts only while the record has none, so later passes leave it alone. Until it has
    // found a server, the record gets no updateId below.
    if (rr.isUnicast() && !rr.nta && rr.state != regState_NoTarget) {
      rr.nta = StartGetZoneData(m, rr.resrec.name, ZoneService::Update,
                                RecordRegistrationGotZoneData, &rr);
    }
    if (!rr.isUnicast() || (rr.nta && rr.nta->hasServer())) rr.updateId = kMessageId;
  }
}

// Tells at most one client for each message that its mapping has changed. A lease that is running
// counts as granted with the requested port, any other with port 0. While the external address is
// all zero, nothing is reported.
void reportOneMapping(mDNS& m) {
  const auto grantedPort = [](const NATTraversalInfo& operation) {
    return operation.expiry.isSet() ? operation.RequestedPort : uint16_t{0};
  };
  NATTraversalInfo* changed = findIn(m.NATList, [&](const NATTraversalInfo& operation) {
    return !isAllZero(m.ExternalAddr) && (operation.externalAddress != m.ExternalAddr ||
                                          operation.ExternalPort != grantedPort(operation));
  });
  if (!changed) return;
  // Both fields are stored before the callback, so that the client finds the new state in them.
  // They also keep the same change from being reported again.
  changed->externalAddress = m.ExternalAddr;
  changed->ExternalPort = grantedPort(*changed);
  changed->clientCallback(m, *changed);
}

void followTarget(mDNS& m, AuthRecord& srv) {
  const ResponderLock lock(m, "followTarget");
  // An earlier message may have caused the service to be withdrawn, so the record is looked up
  // before it is used.
  if (m.NextTargetUpdate > m.timenow || !isListed(m.RecordList, srv)) return;
  // Cleared before the update, so that a new time set during the update is kept.
  m.NextTargetUpdate = m.timenow.farFuture();
  UpdateOneSRVRecord(m, srv);
}

void deliverOverConnection(Rig& rig, const Buffer& bytes) {
  auto& connections = rig.platform.connections;
  // Searches from the newest backwards. A connection without info is over and is passed by.
  const auto open = std::find_if(connections.rbegin(), connections.rend(),
                                 [](const FakeConnection& c) { return c.info; });
  if (open == connections.rend()) return;
  FakeConnection& connection = *open;
  // Nothing written yet means that the responder has not been told that the connection stands, so
  // that event comes first.
  if (connection.written.empty()) tcpCallback(connection, *connection.info, true, StatusOk);
  connection.toBeRead = connection.toBeRead + bytes;
  connection.isClosedByPeer = bytes.empty();
  // Checked again because the callback above may have ended the connection.
  if (connection.info) tcpCallback(connection, *connection.info, false, StatusOk);
}

// No message may leave anything behind that would change how the next one is treated.
void checkAtRest(const mDNS& m) {
  // The list cursors have to be cleared and the lock released, since whatever walks the lists next
  // starts from them.
  require(!m.CurrentRecord && !m.CurrentQuestion && m.mDNS_busy == 0);
  uint32_t held = 0;
  for (AuthRecord* list : {m.RecordList, m.DuplicateList}) {
    for (const AuthRecord& rr : each(list)) {
      require(rr.answerTo == AnswerTo::Nobody && !rr.additionalTo && !rr.inResponseList);
      // Counts the proxied records afresh, in both lists, to compare with the total that the
      // responder keeps.
      held += rr.isProxied();
    }
  }
  require(held == m.ProxyRecordCount);
  for (const InterfaceId id : {InterfaceId::Any, kEthernet}) {
    forEachCached(m, id, [&](const CacheRecord& cr) {
      require(!cr.isExpectedAnswer && !cr.isOnFlushList);
      // A cache record may point only to a question that is still listed; any other pointer would
      // dangle.
      require(!cr.CRActiveQuestion || isListed(m.QuestionList, *cr.CRActiveQuestion));
    });
  }
}

void run(Bytes input) {
  // Declared before the rig, so that it is destroyed after it.
  ServiceRecordSet serviceInZone;
  Rig rig(/*cacheEntries=*/16, /*advertise=*/true);
  serveTheLink(rig);
  serveZones(rig, serviceInZone);
  askQuestions(rig);

  primitives::ByteReader reader(input);
  while (reader.remaining() > 0) {
    // The remainder by 10 is the way and the quotient the pause. The byte 37 gives way 7 and pause
    // 3, which is 3 * 3 / 2 = 4.5 seconds; 255 gives way 5 and 312.5 seconds. Squaring offers both
    // short pauses and ones that outlast many timeouts.
    const size_t wayAndPause = reader.u8();
    const auto pause = Ticks(wayAndPause / kWayCount);
    rig.advance(pause * pause * TicksPerSecond / 2);
    reportOneMapping(rig.m);
    followTarget(rig.m, serviceInZone.ServiceSRVRecord);
    sendProbesAndUpdates(rig.m);
    sendQueries(rig);

    // A copy of its own, so that a read past its end is caught.
    const size_t size = reader.u16();
    // A length beyond the end of the input takes what is left.
    const Bytes view = reader.take(std::min(size, reader.remaining()));
    const Buffer bytes(view.begin(), view.end());
    if (const size_t way = wayAndPause % kWayCount; way < std::size(kWays)) {
      mDNSCoreReceive(rig.m, bytes, kWays[way]);
    } else {
      deliverOverConnection(rig, bytes);
    }
    checkAtRest(rig.m);
  }
  // Only after the shutdown must the cache be empty.
  rig.shutDown();
  require(rig.inconsistencies().empty() && rig.m.rrcache_totalused == 0);
}

}  // namespace
}  // namespace mdns

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mdns::run({data, size});
  return 0;
}
