// Sends messages to a responder that has records, a service, questions of all kinds and its log on,
// and is a sleep proxy. An input is a series of: a byte for the way and a pause, a length, and that
// many bytes.
#include <cstdlib>

#include "mdns/core/receive.h"
#include "mdns/rig.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/zone_lookup.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

constexpr IPv4Address kRouter = {192, 168, 1, 1};
constexpr uint16_t kMessageId = 1;

const Envelope kWays[] = {
    {Transport::Udp, kNeighbour, 5353, kMulticastGroupIPv4, 5353, kEthernet},
    {Transport::Udp, kNeighbour, 1234, kMulticastGroupIPv4, 5353, kEthernet},
    {Transport::Udp, kNeighbour, 5353, kHostAddress, kProxyPort, kEthernet},
    {Transport::Udp, kStranger, 5353, kHostAddress, 5353, kEthernet},
    {Transport::Udp, kNameServer, 53, kHostAddress, kQuestionPort},
    {Transport::Udp, kRouter, 5351, kHostAddress, kQuestionPort},
    {Transport::Tcp, kNameServer, 53},
    {Transport::Udp, kNameServer, 53, kMulticastGroupIPv4, 5353},
};

void prepare(Rig& rig) {
  rig.useServers({{.address = kNameServer}, {.address = kRouter}});
  rig.m.RouterAddress = kRouter;
  rig.becomeSleepProxy();
  rig.publishService(Rig::printer());
  rig.publish({"a.local", DnsType::A, {10, 0, 0, 1}}, RecordKindKnownUnique);
  rig.publish({"a.local", DnsType::TXT, {0}}, RecordKindShared).needsGoodbye = true;
  AuthRecord& inZone = rig.publish({"a.b", DnsType::TXT, {0}}, RecordKindShared);
  rig.locked([&] { RestartRecordGetZoneData(rig.m); });
  inZone.nta->address = kNameServer;
  inZone.updateId = kMessageId;

  const auto withIntermediates = [](Question& q) { q.returnIntermediates = true; };
  rig.ask("q.local", DnsType::A, withIntermediates);
  rig.ask("q.local", DnsType::Any).unicastReplyRequested = rig.now();
  rig.ask("q.b", DnsType::A, withIntermediates);
  rig.ask("q.b", DnsType::A);
  Question& longLived = rig.ask("l.b", DnsType::PTR, [](Question& q) { q.longLived = true; });
  longLived.llqServer = kNameServer;
}

// What the periodic step would do, with a message id that an input can guess.
void step(Rig& rig) {
  rig.settleQuestions();
  for (Question& q : each(rig.m.QuestionList)) {
    if (q.isUnicast()) q.targetQueryId = kMessageId;
  }
  for (AuthRecord& rr : each(rig.m.RecordList)) {
    if (rr.ProbeCount > 0 && --rr.ProbeCount == 0 && rr.kind() == RecordKindUnique)
      rr.resrec.RecordType = RecordKindVerified;
  }
}

void run(Bytes input) {
  Rig rig(/*cacheEntries=*/12, /*advertise=*/true);
  prepare(rig);
  primitives::ByteReader reader(input);
  while (reader.remaining() > 0) {
    const size_t way = reader.u8();
    const size_t size = reader.u16();
    const Bytes bytes = reader.take(std::min(size, reader.remaining()));
    rig.advance(Ticks(way / std::size(kWays)) * TicksPerSecond / 2);
    step(rig);

    // A copy of its own, so that a read past its end is caught.
    mDNSCoreReceive(rig.m, Buffer(bytes.begin(), bytes.end()), kWays[way % std::size(kWays)]);
  }
  rig.shutDown();
  if (!rig.inconsistencies().empty() || rig.m.rrcache_totalused != 0) std::abort();
}

}  // namespace
}  // namespace mdns

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mdns::run({data, size});
  return 0;
}
