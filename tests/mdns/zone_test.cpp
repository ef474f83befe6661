// Zone discovery, and what builds on it: long-lived queries, dynamic updates and host names.
#include "mdns/checked_rig.h"
#include "mdns/core/deregistration.h"
#include "mdns/core/questions.h"
#include "mdns/log.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "mdns/unicast/long_lived_query.h"
#include "mdns/unicast/registration.h"
#include "mdns/unicast/search_domains.h"
#include "mdns/unicast/service_records.h"
#include "mdns/unicast/update_replies.h"
#include "mdns/unicast/zone_lookup.h"

namespace mdns {
namespace {

// In hex this address is c6336407, the form in which the host name test expects to find it
// published.
constexpr IPv4Address kZoneServer = {198, 51, 100, 7};
constexpr uint16_t kSetup = 1, kRefresh = 2, kEvent = 3;
// The name doubles as the question that browse() asks, so an accepted answer shows up in events as
// "+p.example.".
const Record kBrowseAnswer = {"_ipp._tcp.example", DnsType::PTR, wireName("p.example")};
const Record kMember = {"a.example", DnsType::TXT, {0}};

// Each denial takes a zone lookup one label up; no name here has as many as this.
constexpr int kMostLabels = 10;

// Holds the steps that the tests share. It is not a test fixture itself, so that a table-driven
// test can build a fresh one for each case and no state leaks from one case to the next.
struct ZoneRig : CheckedRig {
  ZoneRig() { useServers(); }

  // Answers the lookup's question, or denies it for empty data. Gives the name that was asked.
  std::string answer(const ZoneLookup* lookup, const Buffer& data) {
    settleQuestions();
    const Question& q = lookup->question;
    // The name is copied before the reply goes out, because the reply moves the lookup on and q, a
    // reference into it, then holds the next question.
    const std::string name = formatText("%##s", {q.qname});
    // The answer borrows the question's own name and type, so the caller passes bare record data
    // and must pass the kind that the lookup is asking for at that moment.
    unicast(data.empty() ? replyTo(q, 3) : replyTo(q).answer({name, q.qtype, data}));
    return name;
  }

  // Drives a running lookup to its end. Names below the zone are denied until "example" is asked,
  // two denials for a.b.example, and then come the zone's data, its service record and the
  // server's address. These three must keep their order, since each reply goes to whatever
  // question is open.
  void findZoneServer(const ZoneLookup* lookup, uint16_t port = 53) {
    // Nothing would answer the questions from what an earlier lookup has cached.
    emptyCache(m);
    // ASSERT_LT leaves only this function, so a caller carries on after a failure here.
    for (int denials = 0; !DomainNamesEqual(lookup->question.qname, nameOf("example")); ++denials) {
      ASSERT_LT(denials, kMostLabels) << "the lookup never reached the zone";
      answer(lookup, {});
    }
    answer(lookup, zoneData(60));
    answer(lookup, serviceData(port, "ns.example"));
    answer(lookup, {kZoneServer.begin(), kZoneServer.end()});
  }

  // The handle is stored in the record before any answer is given, since the last answer runs the
  // callback that carries the registration on.
  void lookUpZoneOf(AuthRecord& rr) {
    rr.nta = locked([&] {
      return StartGetZoneData(m, rr.resrec.name, ZoneService::Update, RecordRegistrationGotZoneData,
                              &rr);
    });
    findZoneServer(rr.nta);
  }

  // As if the record's update had been sent.
  void answerUpdate(AuthRecord& rr, uint16_t code = 0,
                    const Record& extra = optRecord(leaseOption(1000)),
                    const IpAddress& source = kZoneServer) {
    // A record that never looked up its zone gets a finished lookup made by hand, so that a reply
    // from kZoneServer comes from the server it expects.
    if (!rr.nta) rr.nta = new ZoneLookup{.port = 53, .address = kZoneServer};
    // The id must equal the one in the packet below, and setting it each time lets a test answer
    // the same record again and again. In 0xA800 the top bit marks a reply and the next four hold
    // opcode 5, an update; the result code fills the lowest four bits, so code 5 gives 0xA805.
    rr.updateId = 77;
    unicast(Packet(77, 0xA800 | code).additional(extra), source);
  }

  DynamicHostName& addHostName(std::string_view name) {
    const RecordCallback note = [](mDNS&, AuthRecord& rr, Status status) {
      static_cast<Rig*>(rr.context)->statuses.push_back(status);
    };
    // The cast to Rig* has to happen before the pointer becomes a void*, because the callback
    // casts it straight back to Rig*.
    locked([&] { mDNS_AddDynDNSHostName(m, nameOf(name), note, static_cast<Rig*>(this)); });
    // The host without a successor is the last in the list. Adding a name that is already there
    // leaves the list as it was, so with a single host the same one comes back.
    return *findIn(m.HostNameList, [](const DynamicHostName& host) { return !host.next; });
  }

  void usePrimaryAddress(const IpAddress& v4, const IpAddress* v6 = nullptr) {
    mDNS_SetPrimaryInterfaceInfo(m, &v4, v6, nullptr);
  }

  // Starts a long-lived query and plays the gateway's part by filling in the mapping and calling
  // its callback by hand. The address and port must be in place before that call. A port of 0
  // stands for a mapping that failed and sends the query to polling.
  Question& browse(uint16_t externalPort = 5000) {
    Question& q =
        ask(kBrowseAnswer.name, DnsType::PTR, [](Question& asked) { asked.longLived = true; });
    m.LLQNAT.externalAddress = kStranger;
    m.LLQNAT.ExternalPort = externalPort;
    LLQNATCallback(m, m.LLQNAT);
    return q;
  }

  void sendOption(const Question& q, const Buffer& option, const IpAddress& source = kZoneServer) {
    unicast(replyTo(q).additional(optRecord(option)), source);
  }

  // The key has to be listed before the query starts, as a query picks up its credentials when it
  // is asked.
  Question& browsePrivately() {
    CredentialEntry& key = m.CredentialList.emplace_back();
    setKey(key, "example", "key", "secret");
    key.TunnelMode = true;
    Question& q = browse();
    findZoneServer(q.nta);
    return q;
  }

  // Over UDP the setup takes two replies: the first hands out id 42 as a challenge, and the second
  // confirms the client's echo of it. The sent list is cleared at the end, so tests count only
  // what follows.
  Question& establish() {
    Question& q = browse();
    findZoneServer(q.nta, 5352);
    sendOption(q, llqOption(kSetup, 42, 1000));
    sendOption(q, llqOption(kSetup, 42, 1000));
    platform.sent.clear();
    return q;
  }

  // Builds the exact bytes a query should have sent. It reads the query's current message id, so
  // it has to be compared while that id still stands.
  static Buffer request(const Question& q, const Buffer& option) {
    return Packet(q.targetQueryId, 0x0100)
        .ask(kBrowseAnswer.name, q.qtype)
        .additional(optRecord(option))
        .bytes;
  }
};

struct Zone : ::testing::Test, ZoneRig {};

// In the first case a.b.example is denied, b.example proves to be the zone, its service record
// names port 99 on ns, and the address of ns ends the search. A zone whose service record is
// denied still counts as success, only without a server. Without a private domain the climb goes
// on to the root before it fails; with one, the search starts at that domain and a single denial
// ends it.
TEST(ZoneDiscovery, ClimbsToTheZoneAndThenFindsItsServer) {
  const Buffer none;
  const Buffer address = {1, 2, 3, 4};
  const struct {
    const char* privateDomain;
    uint16_t knownPort;
    std::vector<Buffer> answers;
    Lines expectedNames;
    Status expectedStatus;
    uint16_t expectedPort;
  } cases[] = {
      {nullptr,
       0,
       {none, zoneData(1), serviceData(99, "ns"), address},
       {"a.b.example.", "b.example.", "_dns-update._udp.b.example.", "ns."},
       StatusOk,
       99},
      {nullptr,
       0,
       {zoneData(1), none},
       {"a.b.example.", "_dns-update._udp.a.b.example."},
       StatusOk},
      {nullptr,
       0,
       {none, none, none, none},
       {"a.b.example.", "b.example.", "example.", "."},
       StatusNoSuchName},
      {"example",
       0,
       {zoneData(1), serviceData(99, "ns"), address},
       {"example.", "_dns-update-tls._tcp.example.", "ns."},
       StatusOk,
       99},
      {"b.example", 0, {none}, {"b.example."}, StatusNoSuchName},
      {"example", 443, {address}, {"known."}, StatusOk, 443},
  };
  for (const auto& c : cases) {
    ZoneRig rig;
    if (c.privateDomain) {
      CredentialEntry& key = rig.m.CredentialList.emplace_back();
      setKey(key, c.privateDomain, "key", "secret");
      key.TunnelMode = true;
      key.serverHost = nameOf("known");
      // With a port other than 0 the server is already known, so only the address of "known" is
      // asked for. With 0 the zone and its service record are looked up first.
      key.serverPort = c.knownPort;
    }
    // Every call adds a status, so the check for exactly one element below also proves that the
    // callback ran once.
    const ZoneCallback note = [](mDNS&, Status status, ZoneLookup& lookup) {
      static_cast<std::vector<Status>*>(lookup.context)->push_back(status);
    };
    ZoneLookup* lookup = rig.locked([&] {
      return StartGetZoneData(rig.m, nameOf("a.b.example"), ZoneService::Update, note,
                              &rig.statuses);
    });
    Lines names;
    for (const Buffer& data : c.answers) names.push_back(rig.answer(lookup, data));
    EXPECT_EQ(names, c.expectedNames);
    EXPECT_THAT(rig.statuses, ElementsAre(c.expectedStatus));
    EXPECT_EQ(lookup->hasServer() ? lookup->port : 0, c.expectedPort);
    // The lookup outlives its callback, which is why its port could still be read above, and it
    // has to be ended here.
    rig.locked([&] { CancelGetZoneData(rig.m, lookup); });
  }
}

TEST_F(Zone, ExpiredKeyGoesOnceNothingUsesIt) {
  CredentialEntry& outer = m.CredentialList.emplace_back();
  CredentialEntry& inner = m.CredentialList.emplace_back();
  setKey(outer, "corp", "key", "1");
  setKey(inner, "lab.corp", "key", "2");
  const Question& q = ask("a.lab.corp", DnsType::A);
  // A local-only question also holds a pointer to its key, so it has to be moved to the other key
  // as well when the first one goes.
  const Question& local = ask("a.lab.corp", DnsType::A,
                              [](Question& asked) { asked.InterfaceID = InterfaceId::LocalOnly; });
  EXPECT_EQ(q.credentials, &inner);

  // The key is due for deletion from now on, yet it is still handed out while one of its records
  // is registered or its mapping has a client.
  inner.deletionTime = now();
  inner.tunnelRecords[1].resrec.RecordType = RecordKindShared;
  EXPECT_EQ(GetAuthInfoForName(m, q.qname), &inner);
  inner.tunnelRecords[1].resrec.RecordType = RecordKindUnregistered;
  inner.tunnelMapping.clientContext = &inner;
  EXPECT_EQ(GetAuthInfoForName(m, q.qname), &inner);
  inner.tunnelMapping.clientContext = nullptr;
  // Asking about an unrelated name is enough to drop the expired key. Both questions then fall
  // back to the key for "corp", and inner must not be touched after this.
  EXPECT_EQ(GetAuthInfoForName(m, nameOf("other")), nullptr);
  EXPECT_EQ(q.credentials, &outer);
  EXPECT_EQ(local.credentials, &outer);
}

TEST_F(Zone, LongLivedQueryIsSetUpServedRefreshedAndCancelled) {
  Question& q = browse();
  findZoneServer(q.nta, 5352);
  // The first request has no id yet and asks for 7200 seconds. The second one, below, echoes the
  // id and the lease of 1000 that the server offered.
  EXPECT_EQ(platform.sent.at(0).bytes, request(q, llqOption(kSetup, 0, 7200)));
  EXPECT_EQ(platform.sent.at(0).port, 5352);
  sendOption(q, llqOption(kSetup, 42, 1000));
  EXPECT_EQ(platform.sent.at(1).bytes, request(q, llqOption(kSetup, 42, 1000)));
  sendOption(q, llqOption(kSetup, 42, 1000));
  EXPECT_EQ(q.llqState, LLQ_Established);
  // The refresh is due 500 to 600 seconds into a lease of 1000, which leaves time to try again
  // before it ends.
  EXPECT_NEAR(q.ThisQInterval, seconds(550), seconds(50));

  const auto event = [&](uint32_t id, uint32_t ttl) {
    Record record = kBrowseAnswer;
    record.ttl = ttl;
    return response(9)
        .ask(record.name, q.qtype)
        .answer(record)
        .additional(optRecord(llqOption(kEvent, id, 0)));
  };
  // Both events come from the same address, so it is the id alone that tells them apart: 43 is
  // ignored and 42 is taken.
  unicast(event(43, 10), kStranger);
  EXPECT_THAT(events, IsEmpty());
  unicast(event(42, 10), kStranger);
  EXPECT_THAT(events, ElementsAre("+p.example."));
  // The acknowledgement repeats the event's message id, question and option, but not its answer.
  EXPECT_EQ(platform.sent.at(2).bytes, response(9)
                                           .ask(kBrowseAnswer.name, q.qtype)
                                           .additional(optRecord(llqOption(kEvent, 42, 0)))
                                           .bytes);
  const CacheRecord& cr = *cached(kBrowseAnswer.name).back();
  // The ttl of 10 in the event is not kept. The record lives by the query's lease instead, and the
  // refresh below brings it to 2000.
  EXPECT_EQ(cr.resrec.ttl, 7200u);

  // Another option comes first, so the reader must step over it to take 2000 and not 5.
  sendOption(q, leaseOption(5) + llqOption(kRefresh, 42, 2000));
  EXPECT_EQ(cr.resrec.ttl, 2000u);
  // A ttl of all ones marks a removal. The record is left one second to live rather than being
  // deleted on the spot.
  unicast(event(42, 0xFFFFFFFF), kZoneServer);
  EXPECT_EQ(cr.resrec.ttl, 1u);

  EXPECT_EQ(mDNS_StopQuery(m, q), StatusOk);
  // A refresh that asks for a lease of 0 cancels the query at the server.
  EXPECT_EQ(platform.sent.back().bytes, request(q, llqOption(kRefresh, 42, 0)));
  EXPECT_EQ(m.NATList, nullptr);
}

// A reply from the wrong address, with the wrong opcode or id, or without the right option leaves
// the query waiting where it was. An error code from the server sends it to polling, at either
// step of the handshake.
TEST(LongLivedQuery, HandshakeGoesOnOnlyWithTheRightReplies) {
  const Buffer good = llqOption(kSetup, 42, 1000);
  const struct {
    std::vector<Buffer> options;
    IPv4Address source;
    LLQState expected;
  } cases[] = {
      {{good}, kStranger, LLQ_InitialRequest},
      {{llqOption(kSetup, 42, 1000, 0, 2)}, kZoneServer, LLQ_InitialRequest},
      {{llqOption(kRefresh, 42, 1000)}, kZoneServer, LLQ_InitialRequest},
      {{ownerOption(1)}, kZoneServer, LLQ_InitialRequest},
      {{llqOption(kSetup, 42, 1000, 1)}, kZoneServer, LLQ_Polling},
      {{good, llqOption(kSetup, 43, 1000)}, kZoneServer, LLQ_SecondaryRequest},
      {{good, llqOption(kSetup, 42, 1000, 1)}, kZoneServer, LLQ_Polling},
  };
  for (const auto& c : cases) {
    ZoneRig rig;
    const Question& q = rig.browse();
    rig.findZoneServer(q.nta);
    for (const Buffer& option : c.options) rig.sendOption(q, option, c.source);
    EXPECT_EQ(q.llqState, c.expected) << &c - cases;
  }
}

// The server's challenge brings the first response, and the loop makes three more calls. Two of
// them send again, with waits of 4 and 6 seconds, and the last sends nothing and turns to polling
// after 3. The bound of 9 only keeps a broken state machine from looping forever.
TEST_F(Zone, ChallengeIsAnsweredThreeTimesAtMost) {
  Question& q = browse();
  findZoneServer(q.nta, 5352);
  platform.sent.clear();
  sendOption(q, llqOption(kSetup, 42, 1000));
  std::vector<Ticks> intervals = {q.ThisQInterval};
  while (q.llqState == LLQ_SecondaryRequest && intervals.size() < 9) {
    locked([&] { sendChallengeResponse(m, q, nullptr); });
    intervals.push_back(q.ThisQInterval);
  }
  EXPECT_THAT(intervals, ElementsAre(seconds(2), seconds(4), seconds(6), seconds(3)));
  EXPECT_EQ(q.llqState, LLQ_Polling);
  EXPECT_EQ(platform.sent.size(), 3u);
  for (const Datagram& sent : platform.sent) {
    EXPECT_EQ(sent.bytes, request(q, llqOption(kSetup, 42, 1000)));
  }
}

TEST(LongLivedQuery, FallsBackToPollingAndReturnsIfThatCanHelp) {
  const struct {
    uint16_t externalPort;
    void (*fail)(ZoneRig&, Question&);
    LLQState afterAnswer;
  } cases[] = {
      {0, [](ZoneRig&, Question&) {}, LLQ_Polling},
      {5000,
       [](ZoneRig& rig, Question& q) {
         // The lookup is let go once the root has been denied too, and that ends the loop.
         for (int denials = 0; q.nta; ++denials) {
           ASSERT_LT(denials, kMostLabels) << "the lookup never ran out of labels";
           rig.answer(q.nta, {});
         }
       },
       LLQ_Polling},
      {5000,
       [](ZoneRig& rig, Question& q) {
         rig.findZoneServer(q.nta);
         // Finding the server already sent the first request, so two of these calls send and the
         // third gives up. As a server is known here, a later answer makes the query try the
         // handshake again, unlike in the other two cases.
         for (int i = 0; i < 3; ++i) rig.locked([&] { startLLQHandshake(rig.m, q); });
         EXPECT_EQ(rig.platform.sent.size(), 3u);
       },
       LLQ_InitialRequest},
  };
  for (const auto& c : cases) {
    ZoneRig rig;
    Question& q = rig.browse(c.externalPort);
    c.fail(rig, q);
    EXPECT_EQ(q.llqState, LLQ_Polling);
    rig.unicast(Rig::replyTo(q).answer(kBrowseAnswer), kStranger);
    EXPECT_THAT(rig.events, IsEmpty());
    // A reply from a stranger delivers no event, but it makes the query due again on the next
    // tick.
    EXPECT_EQ(q.lastQueryTime + q.ThisQInterval - rig.now(), 1);
    rig.unicast(Rig::replyTo(q).answer(kBrowseAnswer));
    EXPECT_EQ(q.llqState, c.afterAnswer);
    EXPECT_NEAR(q.ThisQInterval, seconds(945), seconds(45));
  }
}

// At 1000 seconds the lease granted by establish() still holds, so three refreshes go out and the
// fourth call gives up. One second later it is over, and the first call turns to polling without
// sending.
TEST(LongLivedQuery, RefreshIsGivenUpAfterThreeTriesOrWhenTheLeaseIsOver) {
  for (const auto& [waited, tries] : {std::pair{1000, 3u}, {1001, 0u}}) {
    ZoneRig rig;
    Question& q = rig.establish();
    rig.advance(seconds(waited));
    for (int i = 0; i < 9 && q.llqState == LLQ_Established; ++i) {
      rig.locked([&] { sendLLQRefresh(rig.m, q); });
    }
    EXPECT_EQ(rig.platform.sent.size(), tries);
    EXPECT_EQ(q.llqState, LLQ_Polling);
  }
}

// Stopping the leader sends nothing, because the duplicate takes over its id and state. The
// cancellation with id 42 at exit shows that the heir now owns the query.
TEST_F(Zone, DuplicateInheritsAnEstablishedQuery) {
  Question& leader = establish();
  const Question& heir =
      ask(kBrowseAnswer.name, DnsType::PTR, [](Question& q) { q.longLived = true; });
  EXPECT_EQ(mDNS_StopQuery(m, leader), StatusOk);
  EXPECT_TRUE(platform.sent.empty());
  mDNS_StartExit(m);
  EXPECT_EQ(platform.sent.at(0).bytes, request(heir, llqOption(kRefresh, 42, 0)));
}

TEST_F(Zone, PrivateQueryGoesOverTlsAndIsSignedOnce) {
  Question& q = browsePrivately();
  const auto sentOver = [](const FakeConnection& connection) {
    EXPECT_TRUE(connection.usesTls);
    // Over a stream each message follows a length of two bytes, which is skipped here.
    const Bytes message = Bytes(connection.written).subspan(2);
    // Signing the message a second time would push this count above three.
    EXPECT_EQ(ReceivedMessage::from(message)->header.additionals, 3);
    return test::toHex(message);
  };
  FakeConnection& first = platform.connections.back();
  tcpCallback(first, *q.tcp, true, StatusOk);
  // The last number is the port that browse() mapped. A request carries it in the field that holds
  // an error code in replies.
  EXPECT_THAT(sentOver(first), ::testing::HasSubstr(test::toHex(llqOption(kSetup, 0, 7200, 5000))));

  const Buffer reply = replyTo(q).additional(optRecord(llqOption(kSetup, 42, 1000))).bytes;
  first.toBeRead = big16(uint32_t(reply.size())) + reply;
  tcpCallback(first, *q.tcp, false, StatusOk);
  // One reply is enough here, where UDP needs two.
  EXPECT_EQ(q.llqState, LLQ_Established);

  // The connection stays to carry events, and further replies.
  const Buffer event = response(9)
                           .ask(kBrowseAnswer.name, q.qtype)
                           .answer(kBrowseAnswer)
                           .additional(optRecord(llqOption(kEvent, 42, 0)))
                           .bytes;
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(q.tcp, nullptr);
    ASSERT_EQ(q.tcp, first.info);
    first.toBeRead = big16(uint32_t(event.size())) + event;
    // The same event arrives twice, yet only one answer is reported below.
    tcpCallback(first, *q.tcp, false, StatusOk);
  }
  EXPECT_EQ(q.tcp, first.info);
  EXPECT_THAT(events, ElementsAre("+p.example."));

  // The next connection counts as open at once, so stopping the query writes its cancellation
  // without waiting for a callback.
  platform.connectResult = StatusConnected;
  EXPECT_EQ(mDNS_StopQuery(m, q), StatusOk);
  EXPECT_EQ(first.info, nullptr);
  EXPECT_EQ(q.ThisQInterval, -1);
  FakeConnection& last = platform.connections.back();
  EXPECT_THAT(sentOver(last), ::testing::HasSubstr(test::toHex(llqOption(kRefresh, 42, 0))));

  // It has no owner any more, and ends by itself.
  last.isClosedByPeer = true;
  tcpCallback(last, *last.info, false, StatusOk);
  EXPECT_EQ(last.info, nullptr);
}

TEST_F(Zone, PrivateQueryBacksOffWhileItCannotConnectAndPollsAfterOtherFailures) {
  Question& q = browsePrivately();
  std::vector<Ticks> intervals;
  for (int i = 0; i < 8; ++i) {
    tcpCallback(platform.connections.back(), *q.tcp, false, StatusConnectionFailed);
    EXPECT_EQ(q.llqState, LLQ_InitialRequest);
    intervals.push_back(q.ThisQInterval);
    locked([&] { startLLQHandshake(m, q); });
  }
  // Each wait is three times the one before. The eighth would be 2243862 ticks and is held at 900
  // seconds.
  EXPECT_THAT(intervals, ElementsAre(1026, 3078, 9234, 27702, 83106, 249318, 747954, seconds(900)));
  tcpCallback(platform.connections.back(), *q.tcp, false, StatusUnknown);
  EXPECT_EQ(q.llqState, LLQ_Polling);
}

TEST(UpdateReply, SetsStateErrorAndNextMessage) {
  const Record lease = optRecord(leaseOption(1000));
  const auto signatureError = [](uint16_t error) {
    // After the algorithm name, the 12 zero bytes cover the time, the fudge, a signature length of
    // 0 and the original id. The error follows, and then an empty field for other data.
    return Record{"key", DnsType::TSIG, wireName("md5") + Buffer(12, 0) + big16(error) + big16(0),
                  0, kClassAny};
  };
  const struct {
    uint16_t code;
    Record extra;
    Status error;
    int earliest, latest;
  } cases[] = {
      {0, lease, StatusOk, 700, 800},
      {0, optRecord(leaseOption(200)), StatusOk, 300, 300},
      {0, optRecord({}), StatusOk, 3, 3},
      {5, lease, StatusRefused, 3, 3},
      {6, lease, StatusNameConflict, 3, 3},
      {8, lease, StatusNoSuchRecord, 3, 3},
      {9, signatureError(16), StatusBadSignature, 3, 3},
      {9, signatureError(17), StatusBadKey, 3, 3},
      {1, signatureError(18), StatusBadTime, 3, 3},
      {1, lease, StatusUnknown, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ZoneRig rig;
    AuthRecord& rr = rig.publish(kMember, RecordKindShared);
    rig.lookUpZoneOf(rr);
    EXPECT_EQ(rr.dueTime() - rig.now(), seconds(1));
    // A reply from an address other than the server's is ignored, so the update keeps its id and
    // goes on waiting.
    rig.answerUpdate(rr, c.code, c.extra, kStranger);
    EXPECT_EQ(rr.updateId, 77);

    rig.answerUpdate(rr, c.code, c.extra);
    EXPECT_EQ(rr.lastUpdateError, c.error);
    EXPECT_EQ(rr.state, c.error ? regState_Pending : regState_Registered);
    EXPECT_EQ(rig.statuses.size(), c.error ? 0u : 1u);
    // Only an unexplained error makes the record give up asking for a lease, and it is then due
    // again at once. When a signature record is present, its error decides the status, as with
    // code 1 and error 18.
    EXPECT_EQ(rr.useLease, c.error != StatusUnknown);
    EXPECT_GE(rr.dueTime() - rig.now(), seconds(c.earliest));
    EXPECT_LE(rr.dueTime() - rig.now(), seconds(c.latest));
  }
}

TEST_F(Zone, GrantedLeaseStartsTheRefreshesAgain) {
  AuthRecord& rr = publish(kMember, RecordKindShared);
  lookUpZoneOf(rr);
  answerUpdate(rr);
  ASSERT_EQ(rr.state, regState_Registered);
  rr.refreshCount = 4;
  answerUpdate(rr, 0, optRecord(leaseOption(3600)));
  EXPECT_EQ(rr.leaseExpiry - now(), seconds(3600));
  EXPECT_EQ(rr.refreshCount, 1);
}

TEST_F(Zone, RecordIsUpdatedAndThenWithdrawnAtItsServer) {
  AuthRecord& rr = publish(kMember, RecordKindShared);
  Buffer newText = {1, 'x'};
  // The new data waits while the first update is unanswered. The first reply sends it on its way,
  // and the second makes it the record's own data.
  rr.queuedData = {newText, 2};
  answerUpdate(rr);
  EXPECT_EQ(rr.state, regState_Updating);
  answerUpdate(rr);
  EXPECT_EQ(test::toHex(rr.resrec.data()), "0178");

  // Tripled in 32 bits, the second would be 2 ticks.
  rr.refreshCount = 5;
  // Three times the first value wraps to 0x20000000, which is still positive, so checking the sign
  // of the product would not reveal either overflow.
  for (const Ticks longest : {Ticks(0x60000000), Ticks(0x55555556)}) {
    rr.interval = longest;
    locked([&] { SetRecordRetry(m, rr, 0); });
    EXPECT_EQ(rr.interval, seconds(900)) << longest;
  }

  rr.needsGoodbye = true;
  // The record stays in place until the server confirms the removal. Only then does the callback
  // report that its memory may be reused.
  EXPECT_EQ(mDNS_Deregister(m, rr), StatusOk);
  EXPECT_EQ(rr.state, regState_DeregPending);
  EXPECT_THAT(statuses, ElementsAre(StatusOk));
  answerUpdate(rr);
  EXPECT_THAT(statuses, ElementsAre(StatusOk, StatusMemoryFree));
}

TEST_F(Zone, UnlinkedRecordMovesTheCursorsOnAndLetsGoOfItsZone) {
  publish({"a.example", DnsType::TXT, {0}}, RecordKindShared);
  AuthRecord& middle = publish({"b.example", DnsType::TXT, {0}}, RecordKindShared);
  const AuthRecord& last = publish({"c.example", DnsType::TXT, {0}}, RecordKindShared);
  lookUpZoneOf(middle);
  ASSERT_NE(middle.nta, nullptr);
  middle.tcp = locked([&] { return MakeTCPConn(m, nullptr, {kZoneServer, 53}, nullptr, &middle); });
  ASSERT_NE(middle.tcp, nullptr);
  // Both cursors point at the record about to go, as they would in the middle of a walk over the
  // list. They must move on to its successor, or the walk would continue from an unlinked record.
  m.CurrentRecord = m.NewLocalRecordList = &middle;

  EXPECT_EQ(locked([&] { return UnlinkResourceRecord(m, middle); }), StatusOk);
  EXPECT_EQ(m.CurrentRecord, &last);
  EXPECT_EQ(m.NewLocalRecordList, &last);
  EXPECT_FALSE(isListed(m.RecordList, middle));
  EXPECT_EQ(middle.nta, nullptr);
  EXPECT_EQ(middle.tcp, nullptr);
  EXPECT_EQ(platform.connections.back().info, nullptr);
  EXPECT_EQ(locked([&] { return UnlinkResourceRecord(m, middle); }), StatusNoSuchRecord);
  m.CurrentRecord = m.NewLocalRecordList = nullptr;
}

TEST_F(Zone, ServiceWaitsForATargetAndFollowsIt) {
  // The address is public, so the service needs no mapping and lacks only a host name to point to.
  usePrimaryAddress(kStranger);
  EXPECT_EQ(publishService(printer("example")), StatusOk);
  AuthRecord& srv = service.ServiceSRVRecord;
  const AuthRecord& txt = service.ServiceTXTRecord;
  EXPECT_EQ(txt.state, regState_NoTarget);
  const auto reconsider = [&] { locked([&] { UpdateOneSRVRecord(m, srv); }); };

  settleQuestions();
  const std::string reverse = "66.113.0.203.in-addr.arpa";
  unicast(replyTo(m.ReverseQuestion).answer({reverse, DnsType::PTR, wireName("static.example")}));
  // An alias is not the host's name, so handing it over must leave the target as "static".
  const ResourceRecord alias{
      .rrtype = DnsType::CNAME, .dataLength = 1, .rdata = service.ServicePTRRecord.resrec.rdata};
  FoundStaticHostname(m, m.ReverseQuestion, &alias, AnswerEvent::Add);
  reconsider();
  EXPECT_EQ(targetOf(srv.resrec)->label(), "static");
  EXPECT_EQ(txt.state, regState_Pending);
  EXPECT_TRUE(isListed(m.NewLocalRecordList, txt));
  // The update is confirmed first, so that the next change of target starts from a registered
  // service.
  answerUpdate(srv);

  // The name far.other is registered first, but the service moves to near.example, which lies in
  // its own domain.
  for (const char* name : {"far.other", "near.example"}) answerUpdate(addHostName(name).ipv4Record);
  reconsider();
  answerUpdate(srv);
  EXPECT_EQ(targetOf(srv.resrec)->label(), "near");

  // Without an address no host name can serve as a target, so the whole service is withdrawn and,
  // once the server agrees, waits for a target again.
  mDNS_SetPrimaryInterfaceInfo(m, nullptr, nullptr, nullptr);
  reconsider();
  EXPECT_EQ(txt.state, regState_DeregPending);
  answerUpdate(srv);
  EXPECT_EQ(srv.state, regState_NoTarget);
}

TEST_F(Zone, ServiceBehindNatWaitsForItsMapping) {
  usePrimaryAddress(kHostAddress);
  m.StaticName = nameOf("static.example");
  EXPECT_EQ(publishService(printer("example")), StatusOk);
  AuthRecord& srv = service.ServiceSRVRecord;
  lookUpZoneOf(srv);
  // Target and zone are both known by now, but the port to publish is not, as it comes from the
  // gateway.
  EXPECT_EQ(srv.state, regState_AwaitingMapping);
  ASSERT_EQ(m.NATList, &srv.mapping);
  EXPECT_EQ(srv.mapping.Protocol, NatProtocol::Tcp);

  srv.mapping.ExternalPort = 8631;
  CompleteRecordNatMap(m, srv.mapping);
  EXPECT_EQ(srv.state, regState_Pending);
  // A port of 0 means that the mapping is lost, and the service is withdrawn along with it.
  srv.mapping.ExternalPort = 0;
  CompleteRecordNatMap(m, srv.mapping);
  EXPECT_EQ(service.ServicePTRRecord.state, regState_DeregPending);

  locked([&] { UpdateOneSRVRecord(m, srv); });
  EXPECT_EQ(srv.state, regState_Pending);
  EXPECT_EQ(m.NATList, nullptr);
}

// The expected strings are addresses in hex: cb007142 is 203.0.113.66. A private address publishes
// nothing until the gateway answers, and then the external address goes out in its place.
TEST(HostName, PublishesPublicAddressesAndIsRemovedWithoutATrace) {
  const IpAddress v6 = IPv6Address{0x20, 1};
  const struct {
    IpAddress v4;
    const IpAddress* v6;
    bool gatewayAnswers;
    Lines expected;
  } cases[] = {
      {kStranger, nullptr, false, {"cb007142"}},
      {kStranger, &v6, false, {"cb007142", "20010000000000000000000000000000"}},
      {kHostAddress, nullptr, false, {}},
      {kHostAddress, nullptr, true, {"c6336407"}},
  };
  for (const auto& c : cases) {
    ZoneRig rig;
    // The host starts out at another public address, so the call below is a real change and must
    // leave no record of the old one.
    rig.usePrimaryAddress(IPv4Address{8, 8, 4, 4});
    DynamicHostName& host = rig.addHostName("pc.example");
    EXPECT_EQ(&rig.addHostName("PC.example"), &host);
    rig.answerUpdate(host.ipv4Record);
    EXPECT_THAT(rig.statuses, ElementsAre(StatusOk));

    rig.usePrimaryAddress(c.v4, c.v6);
    host.addressRequest.externalAddress = kZoneServer;
    if (c.gatewayAnswers) RegisterHostnameRecord(rig.m, host.addressRequest);
    Lines published;
    for (const AuthRecord& rr : each(rig.m.RecordList)) {
      published.push_back(test::toHex(rr.resrec.data()));
    }
    EXPECT_THAT(published, ::testing::UnorderedElementsAreArray(c.expected));

    rig.locked([&] { mDNS_RemoveDynDNSHostName(rig.m, host.name); });
    EXPECT_FALSE(rig.m.HostNameList || rig.m.RecordList || rig.m.NATList);
  }
}

TEST_F(Zone, RemovedHostNameLastsUntilItsServerHasLetGoOfIt) {
  const IpAddress v6 = IPv6Address{0x20, 1};
  usePrimaryAddress(kHostAddress, &v6);
  DynamicHostName& host = addHostName("pc.example");
  host.addressRequest.externalAddress = kStranger;
  answerUpdate(host.ipv6Record);
  // Marks the record as known to the server, so removing the host has to wait for a reply instead
  // of freeing everything at once.
  host.ipv6Record.needsGoodbye = true;
  locked([&] { mDNS_RemoveDynDNSHostName(m, host.name); });

  // The gateway's answer comes too late to publish it again.
  if (m.NATList) RegisterHostnameRecord(m, *m.NATList);
  // This reply releases the host, so it must not be used afterwards.
  answerUpdate(host.ipv6Record);
  EXPECT_FALSE(m.HostNameList || m.RecordList || m.NATList);
}

TEST_F(Zone, DomainsFoundInASearchDomainArePublishedOnTheHost) {
  const auto isPublished = [&](std::string_view name) {
    return localRecordsOf(m.AuthTable, DomainNameHash(nameOf(name)), nameOf(name)) != nullptr;
  };
  platform.searchDomains = {"example", "local"};
  EXPECT_EQ(uDNS_SetupSearchDomains(m, false), StatusOk);
  // With false the search domains are read but no questions are started. With true they are,
  // though not for "local".
  EXPECT_EQ(m.QuestionList, nullptr);
  EXPECT_EQ(uDNS_SetupSearchDomains(m, true), StatusOk);
  EXPECT_FALSE(searchList().back().hasQuestions);
  settleQuestions();

  auto& asked = searchList().front().questions;
  unicast(
      replyTo(asked[0]).answer({"b._dns-sd._udp.example", DnsType::PTR, wireName("lab.example")}));
  unicast(
      replyTo(asked[3]).answer({"r._dns-sd._udp.example", DnsType::PTR, wireName("lab.example")}));
  EXPECT_TRUE(isPublished("r._dns-sd._udp.local"));
  // Only the domain that this question found is withdrawn. The other was found by a different
  // question and stays until its search domain goes.
  FoundDomain(m, asked[3], &cached("r._dns-sd._udp.example").at(0)->resrec, AnswerEvent::Remove);
  EXPECT_FALSE(isPublished("r._dns-sd._udp.local"));
  EXPECT_TRUE(isPublished("b._dns-sd._udp.local"));

  platform.searchDomains.clear();
  EXPECT_EQ(uDNS_SetupSearchDomains(m, false), StatusOk);
  EXPECT_FALSE(isPublished("b._dns-sd._udp.local"));
  EXPECT_EQ(m.QuestionList, nullptr);
}

}  // namespace

}  // namespace mdns
