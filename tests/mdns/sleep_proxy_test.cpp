/*
 * Exercises a responder acting as a sleep proxy, which takes over a sleeping host's records,
 * grants a lease on them and later gives them up. The first fixture switches the proxy on in its
 * constructor. Its tests push update packets in through send() and read the outcome from the
 * reply, from ProxyRecordCount and from the record that held() finds. The last test runs on a
 * plain rig and takes the other side: when this host may itself go to sleep.
 */
#include "mdns/core/sleep_proxy.h"

#include "mdns/checked_rig.h"
#include "mdns/core/proxy_service.h"
#include "mdns/core/sleep.h"

namespace mdns {
namespace {

const Record kSleeper = {"sleeper.local", DnsType::A, {192, 168, 1, 30}, 120, kFlushClass};
// Asks for 100000 seconds, more than the proxy grants, and gives the owner sequence number 1, with
// which later sightings are compared.
const Buffer kOptions = leaseOption(100000) + ownerOption(1);

Packet registration(const std::vector<Record>& updates, const Buffer& options = kOptions) {
  // Flags 0x2800 carry opcode 5, a DNS update. The records travel in the authority section, and
  // the lease and owner options in an OPT record behind them.
  Packet update(9, 0x2800);
  for (const Record& record : updates) update.authority(record);
  return update.additional(optRecord(options));
}

struct SleepProxy : RigTest {
  SleepProxy() { becomeSleepProxy(); }

  // The response code, or -1 without a reply.
  int send(const Packet& update, const IpAddress& source = kNeighbour) {
    // Clearing first makes sent[0] the reply to this update. Byte 3 is the low half of the flags,
    // and its low four bits are the response code.
    platform.sent.clear();
    unicast(update, source, 5353, kProxyPort);
    return platform.sent.empty() ? -1 : platform.sent[0].bytes.at(3);
  }

  AuthRecord& held() const {
    // The search result is dereferenced unchecked, so a proxied record must be in RecordList; one
    // that waits in DuplicateList is not found here.
    return *findIn(m.RecordList, [](const AuthRecord& rr) { return rr.isProxied(); });
  }
};

TEST_F(SleepProxy, GrantsALeaseAndReplacesWhatItIsSentAgain) {
  const Packet update =
      registration({{"30.1.168.192.in-addr.arpa", DnsType::PTR, wireName("s.local")},
                    {"sleeper.local", DnsType::TXT, {}},
                    {"sleeper.local", DnsType::SOA, {}, 0, kClassAny}});
  EXPECT_EQ(send(update), 0);
  // The reply echoes id 9 and ends in option 2 with 0x15180, so the 100000 seconds asked for are
  // cut to 86400.
  EXPECT_EQ(
      platform.sent.at(0).bytes,
      test::fromHex("0009 a800 0000 0000 0000 0001 00 0029 05a0 00001194 0008 0002 0004 00015180"));
  EXPECT_EQ(m.ProxyRecordCount, 3u);
  EXPECT_TRUE(mDNSAddressesEqual(held().proxiedAddress, kNeighbour));
  EXPECT_EQ(m.NextProxyPurgeTime - now(), seconds(86400));

  send(registration({kSleeper}));
  // The first sending raises the count from 3 to 4; the second replaces that record and leaves it
  // at 4.
  send(registration({kSleeper}));
  EXPECT_EQ(m.ProxyRecordCount, 4u);
  EXPECT_TRUE(hasLogged("Password ******"));
  EXPECT_FALSE(hasLogged("SECRET") || hasLogged("53:45:43"));
}

TEST_F(SleepProxy, RefusesWhatItCannotHold) {
  EXPECT_EQ(send(registration({kSleeper}), kStranger), -1);
  EXPECT_EQ(send(registration({kSleeper}, ownerOption(1))), 1);
  EXPECT_EQ(send(registration({kSleeper}, leaseOption(60) + ownerOption(1, 1))), 1);
  // The TXT string announces 9 bytes and has none, which makes the code 5, yet the count ends at 1
  // rather than 0.
  EXPECT_EQ(send(registration({kSleeper, {"t.local", DnsType::TXT, {9}}})), 5);
  EXPECT_EQ(m.ProxyRecordCount, 1u);

  const Packet two = registration({{"a.local", DnsType::TXT, {0}}, {"b.local", DnsType::TXT, {0}}});
  // Setting the count by hand reaches the limit without thousands of records: two more do not both
  // fit on top of 9999, but do on 9998.
  m.ProxyRecordCount = 9999;
  EXPECT_EQ(send(two), 5);
  m.ProxyRecordCount = 9998;
  EXPECT_EQ(send(two), 0);
}

TEST_F(SleepProxy, LetsGoOnlyWhenTheOwnerIsHeardAwakeOnTheLink) {
  for (const uint16_t flags : {0x0000, 0x8400}) {
    const auto heard = [&](uint8_t sequence) {
      return Packet(0, flags).additional(optRecord(ownerOption(sequence)));
    };
    send(registration({kSleeper}));
    advance(seconds(30));
    // Three packets must change nothing: the registered sequence number after only 30 seconds, a
    // new number that came by unicast, and an update reply with id 0.
    multicast(heard(1));
    unicast(heard(2), kStranger, 5353, 5353);
    unicast(Packet(0, 0xA800), kNeighbour, 5353, 5353);
    EXPECT_EQ(m.ProxyRecordCount, 1u);
    multicast(heard(2));
    EXPECT_EQ(m.ProxyRecordCount, 0u);

    send(registration({kSleeper}));
    // After 61 seconds even the registered sequence number counts as a sign that the owner is
    // awake.
    advance(seconds(61));
    multicast(heard(1));
    EXPECT_EQ(m.ProxyRecordCount, 0u);
  }
}

TEST_F(SleepProxy, PassesRecordsOnOnlyWhenAnotherProxyAcceptsThem) {
  send(registration({kSleeper}));
  // Marks the record as passed on under id 5. The refusal (code 5) keeps it, and only the reply
  // with code 0 releases it.
  held().updateId = 5;
  unicast(Packet(5, 0xA805), kNeighbour, 5353, 5353);
  EXPECT_EQ(m.ProxyRecordCount, 1u);
  unicast(Packet(5, 0xA800), kNeighbour, 5353, 5353);
  EXPECT_EQ(m.ProxyRecordCount, 0u);
}

TEST_F(SleepProxy, ConflictSchedulesTheOwnersWakeUp) {
  send(registration({kSleeper}));
  // A record that is still probing loses to a conflicting answer, so the conflict starts its
  // deregistration.
  held().ProbeCount = 2;
  multicast(response().answer({"sleeper.local", DnsType::A, {1, 1, 1, 1}}));
  EXPECT_EQ(held().kind(), RecordKindDeregistering);
  EXPECT_EQ(held().announceCount, 18);

  const OwnerData owner = held().owner;
  locked([&] { SendWakeupPacket(m, kEthernet, owner.interfaceAddress, owner.password); });
  const Buffer target = test::fromHex("1a1b1c1d1e1f");
  Buffer rest = test::fromHex("020202020202 0842 ffffffffffff");
  for (int i = 0; i < 16; ++i) rest = rest + target;
  rest = rest + test::bytesOf("SECRET");
  // Two frames differ only in their destination, the owner's interface address or broadcast. After
  // six 0xFF bytes come 16 copies of that address and the password. The exact list also shows that
  // the conflict alone had sent no frame.
  EXPECT_THAT(platform.frames, ElementsAre(target + rest, Buffer(6, 0xFF) + rest));
}

TEST_F(SleepProxy, RecordInConflictIsReplacedWhenItIsSentAgain) {
  send(registration({kSleeper}));
  held().ProbeCount = 2;
  multicast(response().answer({"sleeper.local", DnsType::A, {1, 1, 1, 1}}));
  send(registration({kSleeper}));
  EXPECT_EQ(m.ProxyRecordCount, 1u);
  EXPECT_EQ(held().kind(), RecordKindUnique);
}

TEST_F(SleepProxy, HeldDuplicateSharesTheConflictOfTheHostsRecord) {
  // The host's own record has the same name, type and data, so the proxied copy goes to
  // DuplicateList and has to learn of the conflict through it.
  publish({kSleeper.name, kSleeper.type, kSleeper.data}, RecordKindUnique, kEthernet).ProbeCount =
      2;
  send(registration({kSleeper}));
  multicast(response().answer({"sleeper.local", DnsType::A, {1, 1, 1, 1}}));
  EXPECT_THAT(statuses, ElementsAre(StatusNameConflict));
  ASSERT_NE(m.DuplicateList, nullptr);
  EXPECT_EQ(m.DuplicateList->announceCount, 18);
}

TEST_F(SleepProxy, ServiceIsNamedAfterItsRankUntilItIsSwitchedOff) {
  const AuthRecord& srv = m.ProxyServiceRecords.ServiceSRVRecord;
  EXPECT_EQ(srv.resrec.name.label(), "10-20-30-40 host");
  EXPECT_EQ(servicePortOf(srv.resrec), kProxyPort);
  locked([&] { mDNSCoreBeSleepProxyServer_internal(m, 50, 21, 31, 41); });
  EXPECT_EQ(srv.resrec.name.label(), "50-21-31-41 host");
  // A first number of 0 switches the proxy off: its service records leave RecordList, and the
  // update that follows gets no reply.
  locked([&] { mDNSCoreBeSleepProxyServer_internal(m, 0, 0, 0, 0); });
  EXPECT_EQ(m.RecordList, nullptr);
  EXPECT_EQ(send(registration({kSleeper})), -1);
}

using Sleep = RigTest;

TEST_F(Sleep, IsAllowedOnceAUsableProxyIsKnown) {
  NetworkInterfaceInfo& ethernet = platform.ethernet;
  m.SleepNeedsWakeOnLAN = true;
  EXPECT_EQ(publishService(printer()), StatusOk);
  EXPECT_EQ(platform.sleepVeto, "eth0 does not support NetWake");

  // The capability is changed while the interface is deregistered; registering it again then
  // starts the browse for proxies.
  mDNS_DeregisterInterface(m, ethernet, false);
  ethernet.NetWakeCapable = true;
  EXPECT_EQ(mDNS_RegisterInterface(m, ethernet, false), StatusOk);
  EXPECT_EQ(mDNS_RegisterInterface(m, ethernet, false), StatusAlreadyRegistered);
  EXPECT_GT(ethernet.WakeBrowse.ThisQInterval, 0);
  const auto offer = [&](const std::string& label) {
    const std::string type = "_sleep-proxy._udp.local";
    multicast(response().answer({type, DnsType::PTR, wireName(label + "." + type)}));
    locked([&] { RecomputeSleepPermission(m); });
  };
  // Neither of these two names counts as a usable proxy, so the veto stays.
  offer("10-99-99-99 placeholder");
  offer("no rank");
  EXPECT_EQ(platform.sleepVeto, "eth0 has no sleep proxy");
  offer("50-00-00-00 worse");
  offer("10-34-35-59 better");
  EXPECT_EQ(platform.sleepVeto, "");

  const CacheRecord* best = FindBestSleepProxy(m, ethernet.WakeBrowse);
  EXPECT_EQ(targetOf(best->resrec)->label(), "10-34-35-59 better");
  // Lower numbers rank better, so 10 comes before 50. Passing the best record back in yields the
  // next one after it.
  EXPECT_EQ(targetOf(FindBestSleepProxy(m, ethernet.WakeBrowse, best)->resrec)->label(),
            "50-00-00-00 worse");
  mDNS_DeregisterInterface(m, ethernet, false);
}

}  // namespace

}  // namespace mdns
