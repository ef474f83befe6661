// Questions to unicast DNS servers, TCP, and the NAT gateway.
#include "mdns/checked_rig.h"
#include "mdns/core/questions.h"
#include "mdns/core/receive.h"
#include "mdns/format.h"
#include "mdns/unicast/nat.h"

namespace mdns {
namespace {

// The lifetime of 100 appears in the cache as 127, which is 100 plus a quarter plus 2. The tests
// below rely on that sum.
const Record kWeb = {"www.example", DnsType::A, {10, 0, 0, 1}, 100};
constexpr IPv4Address kRouter = {192, 168, 1, 1};

DNSServer server(uint8_t last, std::string_view domain = "") {
  // One number serves as the address's last byte and as the timeout, so an expected order or
  // timeout can be read off directly.
  return {.address = IPv4Address{198, 51, 100, last}, .domain = nameOf(domain), .timeout = last};
}

DNSServer scoped(uint8_t last, InterfaceId id) {
  DNSServer made = server(last);
  made.isScoped = true;
  made.InterfaceID = id;
  return made;
}

// Gives 0 for no server, a number that no server in these tests has.
int numberOf(const DNSServer* chosen) { return chosen ? chosen->address.bytes[3] : 0; }

struct Unicast : RigTest {
  // Server 53 stands first in the list and is therefore chosen until it fails; 54 is the one to
  // fall back on.
  Unicast() { useServers({server(53), server(54)}); }

  // Refers to the connection made last, so one must exist, and a later one changes what this
  // returns.
  FakeConnection& connection() { return platform.connections.back(); }

  void feed(const Buffer& bytes) {
    connection().toBeRead = bytes;
    // The connection's info is dereferenced, so feeding has to stop once the message is complete
    // or the connection has failed, since info is then null.
    tcpCallback(connection(), *connection().info, false, StatusOk);
  }
};

TEST(ServerChoice, FailuresWalkThroughTheBestMatchingServers) {
  std::vector<DNSServer> many;
  for (uint8_t i = 1; i <= 64; ++i) many.push_back(server(i, i == 64 ? "" : "other"));
  many.push_back(server(65, "example"));
  // The timeout is the sum over the servers in the order, such as 1 + 2 = 3, or 30 without a
  // server. A server for "example" shuts out the less specific ones, and a scoped server is used
  // only for its own interface. In the long list the 65th would match best but lies beyond the 64
  // that are considered.
  const struct {
    std::vector<DNSServer> servers;
    InterfaceId id;
    std::vector<int> order;
    int timeout;
  } cases[] = {
      {{}, InterfaceId::Any, {}, 30},
      {{server(1), server(2)}, InterfaceId::Any, {1, 2}, 3},
      {{server(1), server(2, "example"), server(3, "other"), server(4)}, InterfaceId::Any, {2}, 2},
      {{scoped(1, InterfaceId::Any), server(2), scoped(3, kEthernet)},
       InterfaceId::Unicast,
       {2},
       2},
      {{server(2), scoped(3, kEthernet)}, kEthernet, {3}, 3},
      {many, InterfaceId::Any, {64}, 64},
  };
  for (const auto& c : cases) {
    CheckedRig rig;
    rig.useServers(c.servers);
    const Question& q = rig.ask("www.example", DnsType::A, [&](Question& asked) {
      asked.InterfaceID = c.id;
      asked.timesOut = true;
    });
    EXPECT_EQ(q.stopTime - rig.now(), seconds(c.timeout));
    std::vector<int> order;
    // A failed server drops out of the choice, so the loop ends when none is left. The bound of 9
    // stops it if the same servers kept coming round.
    while (q.server && order.size() < 9) {
      order.push_back(numberOf(q.server));
      // Code 2 reports a server failure. The reply has to come from the server in use to count,
      // and the answer that it carries must not be delivered, as the empty event list shows.
      rig.unicast(Rig::replyTo(q, 2).answer(kWeb), q.server->address);
    }
    EXPECT_EQ(order, c.order);
    EXPECT_THAT(rig.events, IsEmpty());
  }
}

TEST_F(Unicast, PenaltyLastsAMinuteAndPtrQuestionsGiveNone) {
  // The failed PTR question puts no penalty on server 53, which the next question still gets.
  unicast(replyTo(ask("a.example", DnsType::PTR), 2));
  const Question& failed = ask("b.example", DnsType::A);
  EXPECT_EQ(numberOf(failed.server), 53);
  unicast(replyTo(failed, 2));
  advance(seconds(59));
  // Each question uses a new name, so that a server is chosen afresh. The penalty still holds
  // after 59 seconds and is over after 61.
  EXPECT_EQ(numberOf(ask("c.example", DnsType::A).server), 54);
  advance(seconds(2));
  EXPECT_EQ(numberOf(ask("d.example", DnsType::A).server), 53);
}

TEST_F(Unicast, FailedServerGivesWayAtOnceOrLeavesTheQuestionDormant) {
  Question& q = ask("www.example", DnsType::A);
  q.ThisQInterval = seconds(100);
  q.unansweredQueries = 2;
  // Pushed far ahead so that the check below proves that the failure brings the next unicast task
  // forward to now.
  locked([&] { m.NextUnicastTime = m.timenow.farFuture(); });
  unicast(replyTo(q, 2));
  EXPECT_EQ(numberOf(q.server), 54);
  EXPECT_EQ(q.ThisQInterval, 342);
  // The last query time is set back by a whole interval, which makes the question due at once at
  // the new server.
  EXPECT_EQ(q.lastQueryTime + q.ThisQInterval, now());
  EXPECT_EQ(m.NextUnicastTime, now());
  EXPECT_EQ(q.unansweredQueries, 0u);

  // Only the server that has just failed is left to choose.
  q.validServers = 1u << 1;
  unicast(replyTo(q, 2), q.server->address);
  EXPECT_EQ(numberOf(q.server), 54);
  // An interval of 0 makes the question dormant instead of asking the same failing server again at
  // once.
  EXPECT_EQ(q.ThisQInterval, 0);
}

TEST_F(Unicast, ChangeOfServerKeepsAnswersUnlessTheNewOneHasItsOwn) {
  Question& q = ask("www.example", DnsType::A);
  const Question& duplicate = ask("www.example", DnsType::A);
  DNSServer& first = m.ServerList.front();
  DNSServer& second = m.ServerList.back();
  unicast(replyTo(q).answer(kWeb));
  const CacheRecord& old = *cached("www.example").at(0);
  // The new server has no record of its own, so the old one is handed over to it with its lifetime
  // unchanged, and there is no need to announce the answers again.
  locked([&] { DNSServerChangeForQuestion(m, q, &second); });
  EXPECT_EQ(old.resrec.server, &second);
  EXPECT_EQ(old.resrec.ttl, 127u);
  EXPECT_FALSE(q.deliverAddEvents);

  // A question of type Any does not share the first question's query, so its reply puts a second
  // record, from the first server, in the cache.
  const Question& other = ask("www.example", DnsType::Any);
  unicast(replyTo(other).answer(kWeb));
  locked([&] { DNSServerChangeForQuestion(m, q, &first); });
  // The first server now has its own record, so the one left with the second server is expired by
  // a lifetime of 0. Both questions are to hear the answers again, and the duplicate follows to
  // the new server.
  EXPECT_EQ(old.resrec.ttl, 0u);
  EXPECT_EQ(cached("www.example").at(1)->resrec.ttl, 127u);
  EXPECT_TRUE(q.deliverAddEvents && duplicate.deliverAddEvents);
  EXPECT_EQ(duplicate.server, &first);
}

TEST_F(Unicast, OnlyTheServersOwnReplyCounts) {
  const Question& q = ask("www.example", DnsType::A);
  const Packet reply =
      replyTo(q).answer(kWeb).additional({"bank.example", DnsType::A, {6, 6, 6, 6}});
  // The same packet is turned down for a strange sender and for a wrong port, then a reply for an
  // id that is one bit off. Failure and truncation from a stranger must neither change the server
  // nor open a connection.
  unicast(reply, kStranger);
  unicast(reply, kNameServer, 53, kQuestionPort + 1);
  unicast(response(q.targetQueryId ^ 1).ask("www.example", DnsType::A).answer(kWeb));
  unicast(replyTo(q, 2), kStranger);
  unicast(replyTo(q, 0x0200), kStranger);
  EXPECT_EQ(m.rrcache_totalused, 0u);
  EXPECT_EQ(numberOf(q.server), 53);
  EXPECT_TRUE(platform.connections.empty());

  unicast(reply);
  EXPECT_THAT(events, ElementsAre("+10.0.0.1"));
  EXPECT_EQ(cached("www.example").at(0)->resrec.ttl, 127u);
  // The extra record has nothing to do with the question, so it is dropped even from the right
  // server. The next test shows one that is kept.
  EXPECT_THAT(cached("bank.example"), IsEmpty());
}

TEST_F(Unicast, WhatAnAnswerPointsToIsCachedWithIt) {
  const Question& q = ask("s.example", DnsType::SRV);
  unicast(replyTo(q)
              .answer({"s.example", DnsType::SRV, serviceData(1, "www.example")})
              .additional(kWeb));
  EXPECT_EQ(cached("www.example").at(0)->resrec.server, q.server);
}

TEST_F(Unicast, MissingAnswerIsCachedForEverLonger) {
  const Question& q =
      ask("a.b.c.example", DnsType::SOA, [](Question& asked) { asked.returnIntermediates = true; });
  unicast(replyTo(q, 3));
  EXPECT_THAT(events, ElementsAre("+none"));
  // A reply without a zone record gives 60 seconds, padded to 60 + 15 + 2 = 77. The second time
  // the cached value is doubled: 154 + 38 + 2 = 194.
  EXPECT_EQ(cached("a.b.c.example").at(0)->resrec.ttl, 77u);
  unicast(replyTo(q, 3));
  EXPECT_EQ(cached("a.b.c.example").at(0)->resrec.ttl, 194u);

  unicast(replyTo(ask("x.y.z.example", DnsType::SOA), 3)
              .authority({"example", DnsType::SOA, zoneData(900), 400}));
  // The lifetime comes from the zone record's 400: 400 + 100 + 2 = 502. The names between the
  // question and the zone get an entry too, but the zone itself exists and gets none.
  for (const char* name : {"x.y.z.example", "y.z.example", "z.example"})
    EXPECT_EQ(cached(name).at(0)->resrec.ttl, 502u) << name;
  EXPECT_THAT(cached("example"), IsEmpty());
}

TEST_F(Unicast, MissingAnswerForALocalNameIsNotCached) {
  const Question& q = ask("a.local", DnsType::A, [](Question& asked) {
    asked.InterfaceID = InterfaceId::Unicast;
    asked.returnIntermediates = true;
  });
  unicast(replyTo(q, 3));
  // The event begins with "~" rather than "+" here: the result is delivered without a cache entry
  // behind it, and the question goes dormant.
  EXPECT_THAT(events, ElementsAre("~none"));
  EXPECT_EQ(q.ThisQInterval, 0);
  EXPECT_EQ(m.rrcache_totalused, 0u);
}

TEST_F(Unicast, QuestionsAndCacheFollowTheConfiguration) {
  const Question& q = ask("www.example", DnsType::A);
  const Question& duplicate = ask("www.example", DnsType::A);
  unicast(replyTo(q).answer(kWeb));
  const CacheRecord& cr = *cached("www.example").at(0);
  useServers({server(53)});
  // Server 53 is still in the new list, so its record keeps its lifetime.
  EXPECT_EQ(cr.resrec.ttl, 127u);

  useServers({server(55)});
  EXPECT_EQ(numberOf(duplicate.server), 55);
  EXPECT_EQ(q.lastQueryTime + q.ThisQInterval, now());
  // The record is moved to the new server but expired at once, so the question, due now, fetches a
  // fresh answer.
  EXPECT_EQ(cr.resrec.server, q.server);
  EXPECT_EQ(cr.resrec.ttl, 0u);

  useServers({});
  EXPECT_FALSE(q.server || duplicate.server || cr.resrec.server);
}

TEST_F(Unicast, AddressQuestionIsSuppressedWithoutARoutableAddress) {
  const auto suppressible = [](Question& q) { q.SuppressUnusable = true; };
  const Question& q = ask("www.example", DnsType::A, suppressible);
  // The rig has no routable IPv6 address, so the AAAA question is held back; a name under local is
  // exempt.
  EXPECT_TRUE(ask("www.example", DnsType::AAAA, suppressible).SuppressQuery);
  EXPECT_FALSE(ask("www.local", DnsType::AAAA, suppressible).SuppressQuery);
  unicast(replyTo(q).answer(kWeb));

  mDNS_DeregisterInterface(m, platform.ethernet, false);
  EXPECT_THAT(events, ElementsAre("+10.0.0.1", "-10.0.0.1"));
  // A link-local address does not count as routable, so the question stays suppressed though the
  // interface is back.
  platform.ethernet.Address = IPv4Address{169, 254, 1, 1};
  EXPECT_EQ(mDNS_RegisterInterface(m, platform.ethernet, false), StatusOk);
  EXPECT_TRUE(q.SuppressQuery);
}

TEST_F(Unicast, RelayThatAnswersTheTestQuestionFails) {
  const std::string name = "1.0.0.127.dnsbugtest.1.0.0.127.in-addr.arpa";
  const Question& browse = ask("_ipp._tcp.example", DnsType::PTR);
  m.ServerList.back().testId = 8;
  unicast(response(7, 3).ask(name, DnsType::PTR));
  // The server under test is found by the id, 7 or 8, and not by the sender, as this reply from a
  // stranger still counts. Code 3 is the result wanted; an answer means that the relay fails the
  // test.
  unicast(response(8).ask(name, DnsType::PTR).answer({name, DnsType::PTR, wireName("x")}),
          kStranger);
  EXPECT_EQ(m.ServerList.front().testState, ServerTest::Passed);
  EXPECT_EQ(m.ServerList.back().testState, ServerTest::Failed);
  EXPECT_EQ(browse.ThisQInterval, seconds(1));
  // The question had to wait for the verdict on its server and is now due at once, with its count
  // of unanswered queries cleared.
  EXPECT_EQ(browse.lastQueryTime + browse.ThisQInterval, now());
  EXPECT_EQ(browse.unansweredQueries, 0u);
}

TEST_F(Unicast, TruncatedAnswerIsFetchedOverTcpByteByByte) {
  const Question& q = ask("www.example", DnsType::A);
  unicast(replyTo(q, 0x0200).answer(kWeb));
  ASSERT_NE(q.tcp, nullptr);
  tcpCallback(connection(), *q.tcp, true, StatusOk);
  const Buffer query = Packet(q.targetQueryId, 0x0100).ask("www.example", DnsType::A).bytes;
  // Over TCP a message is preceded by its length in two bytes.
  EXPECT_EQ(connection().written, big16(uint32_t(query.size())) + query);

  const Buffer reply = replyTo(q).answer(kWeb).bytes;
  // Single bytes also split the length itself, so the reader has to keep its place between calls.
  // The answer appears once the last byte is in, and the connection is then released.
  for (const uint8_t byte : big16(uint32_t(reply.size())) + reply) feed({byte});
  EXPECT_THAT(events, ElementsAre("+10.0.0.1"));
  EXPECT_FALSE(q.tcp || connection().info);

  advance(seconds(60));
  unicast(replyTo(q, 0x0200));
  // The query was last sent 60 seconds ago, so a truncated reply arriving this late opens no new
  // connection.
  EXPECT_EQ(q.tcp, nullptr);
}

TEST_F(Unicast, QuestionSentOverTcpIsNotAskedAgainFor256Seconds) {
  Question& q = ask("www.example", DnsType::A);
  // An interval of 342 ticks is raised to 256 seconds, while one of 300 seconds is longer already
  // and stays.
  for (const auto& [before, after] :
       {std::pair{Ticks(342), seconds(256)}, {seconds(300), seconds(300)}}) {
    unicast(replyTo(q, 0x0200));
    ASSERT_NE(q.tcp, nullptr);
    q.ThisQInterval = before;
    // Moves the clock on so that the last query time can be told apart from the moment of asking.
    advance(seconds(1));
    tcpCallback(connection(), *q.tcp, true, StatusOk);
    EXPECT_EQ(q.ThisQInterval, after);
    EXPECT_EQ(q.lastQueryTime, now());
  }
}

TEST_F(Unicast, TlsConnectionNeedsTheServersName) {
  // The root name stands for no host name, so the TLS connection is turned down before one is made
  // on the platform.
  const StreamPeer peer{.address = kNameServer, .port = 853, .tlsHost = kRootDomain};
  EXPECT_EQ(locked([&] { return MakeTCPConn(m, nullptr, peer, nullptr, nullptr); }), nullptr);
  EXPECT_TRUE(platform.connections.empty());
  EXPECT_TRUE(hasLogged("MakeTCPConn: TLS connection being setup with NULL hostname"));
}

TEST_F(Unicast, FailedConnectionIsReleasedAndTheQuestionRescheduled) {
  Question& q = ask("www.example", DnsType::A);
  // The ways to fail are a length of 11, below the 12 bytes of a DNS header, a close after 40
  // bytes were announced, a failed connect, and a write that fails on a connection made at once.
  // The last one changes the platform's settings for good, so it must stay last.
  const std::function<void()> failures[] = {
      [&] { feed(big16(11)); },
      [&] {
        connection().isClosedByPeer = true;
        feed(big16(40));
      },
      [&] { tcpCallback(connection(), *q.tcp, false, StatusConnectionFailed); },
      [&] {
        platform.connectResult = StatusConnected;
        platform.writesFail = true;
        unicast(replyTo(q, 0x0200));
      },
  };
  for (const auto& fail : failures) {
    unicast(replyTo(q, 0x0200));
    // Starting from 0 shows that the failure itself sets the new interval.
    q.ThisQInterval = 0;
    fail();
    EXPECT_FALSE(q.tcp || connection().info);
    EXPECT_EQ(q.ThisQInterval, seconds(3600));
  }
}

struct Gateway : CheckedRig {
  Gateway() {
    // The router has to be known before the mapping is started.
    m.RouterAddress = kRouter;
    EXPECT_EQ(locked([&] { return mDNS_StartNATOperation_internal(m, mapping); }), StatusOk);
  }
  // Shuts the responder down while the mapping, a member of this type that the responder's list
  // refers to, still exists.
  ~Gateway() { shutDown(); }

  void reply(const Buffer& bytes) { mDNSCoreReceive(m, bytes, {Transport::Udp, kRouter, 5351}); }

  static Buffer external(uint32_t address, uint32_t uptime = 1000) {
    // Version 0, then 128 for a reply to an address request, a result of 0, the gateway's uptime
    // and the address.
    return Buffer{0, 128, 0, 0} + big32(uptime) + big32(address);
  }

  static Buffer mapped(uint16_t code, uint32_t lease, uint32_t uptime = 1000) {
    // 130 is the reply bit, 128, plus operation 2, a TCP mapping. The inner port 631 must be that
    // of the mapping; 8631 is the outer port.
    return Buffer{0, 130} + big16(code) + big32(uptime) + big16(631) + big16(8631) + big32(lease);
  }

  NATTraversalInfo mapping{.Protocol = NatProtocol::Tcp, .IntPort = 631};
};

TEST(Nat, MappingReplySetsResultAndNextRequest) {
  Buffer otherProtocol = Gateway::mapped(0, 100);
  otherProtocol[1] = 129;
  Buffer otherVersion = Gateway::mapped(0, 100);
  otherVersion[0] = 1;
  // A mapping is renewed after half its lease, so 100 gives 50 seconds, but not sooner than 2
  // seconds. A lease of 4000000 is first cut to 976562. A lease of 0 or an error code waits 900
  // seconds. The replies at the end, of the wrong kind or too short, change nothing, so the first
  // request stays due now.
  const struct {
    Buffer reply;
    int32_t result;
    Ticks nextRequest;
  } cases[] = {
      {Gateway::mapped(0, 100), 0, seconds(50)},
      {Gateway::mapped(0, 1), 0, seconds(2)},
      {Gateway::mapped(0, 4000000), 0, seconds(976562 / 2)},
      {Gateway::mapped(0, 0), 0, seconds(900)},
      {Gateway::mapped(2, 100), StatusMappingDisabled, seconds(900)},
      {Gateway::mapped(5, 100), StatusMappingUnsupported, seconds(900)},
      {Gateway::mapped(6, 100), 6, seconds(900)},
      {otherProtocol, 0, 0},
      {otherVersion, 0, 0},
      {test::fromHex("0082 0000 000003e8 0277 21b7 000000"), 0, 0},
      {{0, 130, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::toHex(c.reply));
    Gateway rig;
    rig.reply(c.reply);
    EXPECT_EQ(rig.mapping.gatewayResult, c.result);
    EXPECT_EQ(rig.mapping.retryTime - rig.now(), c.nextRequest);
  }
}

TEST(Nat, RestartOrNewAddressOfTheGatewayLosesTheMapping) {
  const auto address = [](uint32_t uptime, uint32_t value) {
    return Buffer{0, 128, 0, 0} + big32(uptime) + big32(value);
  };
  // After 80 seconds the uptime must have grown by at least seven eighths of that, less 2 seconds:
  // 1000 + 70 - 2 = 1068 is kept and 1067 is taken for a restart. The 1080 rows pass that test and
  // lose the mapping through the changed or zero address.
  const std::pair<Buffer, bool> cases[] = {
      {address(1068, 0x01020304), true}, {address(1067, 0x01020304), false},
      {address(999, 0x01020304), false}, {address(1080, 0x01020305), false},
      {address(1080, 0), false},
  };
  for (const auto& [reply, isKept] : cases) {
    Gateway rig;
    rig.reply(address(1000, 0x01020304));
    EXPECT_EQ(rig.m.retryGetAddr - rig.now(), seconds(900));
    // The lease of 7200 seconds far outlasts the 80 below, so the mapping cannot simply run out.
    rig.reply(Gateway::mapped(0, 7200));
    rig.advance(seconds(80));
    rig.reply(reply);
    EXPECT_EQ(rig.mapping.expiry.isSet(), isKept) << test::toHex(reply);
  }
}

TEST(Nat, AddressIsAskedForAtOnceAndZeroIsAFailure) {
  Gateway rig;
  EXPECT_EQ(rig.m.retryGetAddr, rig.now());
  EXPECT_EQ(rig.m.AddrRetryInterval, 256);
  rig.reply(Gateway::external(0x01020304));
  EXPECT_EQ(rig.m.ExternalAddr, (IPv4Address{1, 2, 3, 4}));
  EXPECT_EQ(rig.m.retryGetAddr - rig.now(), seconds(900));
  // Pushed far ahead to show that an unchanged address still brings the next NAT task back to the
  // renewal time.
  rig.locked([&] { rig.m.NextNATTime = rig.m.timenow.farFuture(); });
  rig.reply(Gateway::external(0x01020304));
  EXPECT_EQ(rig.m.NextNATTime, rig.m.retryGetAddr);

  // The first failure after a success is asked about again soon, and logged once.
  for (int i = 0; i < 2; ++i) {
    rig.reply(Gateway::external(0));
    EXPECT_TRUE(isAllZero(rig.m.ExternalAddr));
    EXPECT_EQ(rig.m.retryGetAddr - rig.now(), 256);
  }
  // The gateway's own result code was 0; the logged 3 stands for the zero address.
  EXPECT_EQ(std::ranges::count(rig.log, "Error getting external address 3"), 1);
}

TEST(Nat, OnlyARouterWithAPrivateAddressIsAsked) {
  // The third address lies just past the private range that ends at 172.31, so it gets no request,
  // like no router at all or a public one.
  const std::pair<IpAddress, size_t> cases[] = {
      {IpAddress(), 0}, {kStranger, 0}, {IPv4Address{172, 32, 0, 1}, 0}, {kRouter, 1}};
  for (const auto& [router, requests] : cases) {
    Gateway rig;
    // The mapping must have been granted first, as the request counted here is the one that
    // deletes it.
    rig.reply(Gateway::mapped(0, 100));
    ASSERT_TRUE(rig.mapping.expiry.isSet());
    rig.m.RouterAddress = router;
    EXPECT_EQ(rig.locked([&] { return mDNS_StopNATOperation_internal(rig.m, rig.mapping); }),
              StatusOk);
    EXPECT_EQ(rig.platform.sent.size(), requests) << formatText("%#a", {router});
  }
}

TEST(Nat, ExitDeletesTheMappingAndForgetsIt) {
  Gateway rig;
  rig.reply(Gateway::external(0x01020304));
  rig.reply(Gateway::mapped(0, 100));
  mDNS_StartExit(rig.m);
  EXPECT_EQ(rig.m.NATList, nullptr);
  ASSERT_EQ(rig.platform.sent.size(), 1u);
  // Operation 2 with ports 631 and 8631 and a lease of 0 asks the gateway to delete the mapping.
  EXPECT_EQ(rig.platform.sent[0].bytes, test::fromHex("0002 0000 0277 21b7 00000000"));
  EXPECT_TRUE(isAllZero(rig.mapping.externalAddress));
  EXPECT_EQ(rig.mapping.ExternalPort, 0);
  EXPECT_EQ(rig.mapping.RequestedPort, 0);
  EXPECT_EQ(rig.mapping.lifetime, 0u);
}

TEST(Nat, LastUserOfAMappingDeletesIt) {
  Gateway rig;
  // Same protocol and port as the rig's mapping, so both share one mapping at the gateway. It must
  // be stopped before it goes out of scope, as the responder's list refers to it.
  NATTraversalInfo twin{.Protocol = NatProtocol::Tcp, .IntPort = 631};
  // Held for the rest of the test, which is why the internal functions are called directly here.
  const ResponderLock lock(rig.m, "test");
  EXPECT_EQ(mDNS_StartNATOperation_internal(rig.m, rig.mapping), StatusAlreadyRegistered);
  EXPECT_EQ(mDNS_StartNATOperation_internal(rig.m, twin), StatusOk);
  ReceiveNATPMPPacket(rig.m, kEthernet, Gateway::mapped(0, 100));

  EXPECT_EQ(mDNS_StopNATOperation_internal(rig.m, twin), StatusOk);
  EXPECT_TRUE(rig.platform.sent.empty());
  EXPECT_EQ(mDNS_StopNATOperation_internal(rig.m, rig.mapping), StatusOk);
  EXPECT_EQ(rig.platform.sent.at(0).bytes, test::fromHex("0002 0000 0277 21b7 00000000"));
  EXPECT_EQ(rig.platform.sent.at(0).port, 5351);
  // The twin has already left the list, so stopping it a second time is an error.
  EXPECT_EQ(mDNS_StopNATOperation_internal(rig.m, twin), StatusBadReference);
}

}  // namespace

}  // namespace mdns
