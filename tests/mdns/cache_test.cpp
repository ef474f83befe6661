// The cache, and the questions that it answers.
#include <set>

#include "mdns/checked_rig.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/delivery.h"
#include "mdns/core/questions.h"
#include "mdns/core/registration.h"
#include "mdns/random.h"

namespace mdns {
namespace {

using Cache = RigTest;

// Records are shared unless rrclass is kFlushClass, which claims that the sender holds all records
// of that name and type. The ttl is in seconds, and 0 is a goodbye.
Record address(uint8_t last, uint32_t ttl = 120, uint16_t rrclass = kClassInternet) {
  return {"a.local", DnsType::A, {10, 0, 0, last}, ttl, rrclass};
}

// Leads from one numbered name to another. The target needs no record of its own: alias(i, -1)
// points to n-1.local, which nobody publishes.
Record alias(int from, int to) {
  return {"n" + std::to_string(from) + ".local", DnsType::CNAME,
          wireName("n" + std::to_string(to) + ".local")};
}

TEST(CacheScenario, SecondResponseChangesTheFirstRecordsLife) {
  // expectedLife is what remains to the first record after the second response. Of its 120 s, 70
  // remain after 50 s if nothing changes. A goodbye leaves one second, but never lengthens a life
  // that has just 10 ticks to go. A flush by a sibling ends the record within a second, unless
  // both came in one burst; then it stays and its life shrinks to the sibling's 60 s.
  const struct {
    const char* name;
    Ticks pause;
    Record second;
    Ticks expectedLife;
    Lines expectedEvents;
  } cases[] = {
      {"refresh", seconds(50), address(1, 300), seconds(300), {}},
      {"goodbye", seconds(50), address(1, 0), seconds(1), {}},
      {"late goodbye", seconds(120) - 10, address(1, 0), 10, {}},
      {"goodbye with the flush bit", seconds(50), address(1, 0, kFlushClass), 0, {}},
      {"goodbye of another", seconds(50), address(2, 0), seconds(70), {}},
      {"shared sibling", seconds(50), address(2), seconds(70), {"+10.0.0.2"}},
      {"flush", seconds(2), address(2, 120, kFlushClass), seconds(1) - 1, {}},
      {"same burst", 500, address(2, 60, kFlushClass), seconds(60), {"+10.0.0.2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckedRig rig;
    rig.ask("a.local", DnsType::A);
    rig.multicast(response().answer(address(1)));
    // Takes the events out, so that the comparison at the end sees those of the second response
    // alone.
    EXPECT_THAT(std::exchange(rig.events, {}), ElementsAre("+10.0.0.1"));

    rig.advance(c.pause);
    rig.multicast(response().answer(c.second));
    EXPECT_EQ(rig.cached("a.local").at(0)->expiry() - rig.now(), c.expectedLife);
    EXPECT_EQ(rig.events, c.expectedEvents);
  }
}

// Of an interval of 5 s, a record is spared up to 4/3, 6.67 s, before it expires.
TEST(CacheScenario, ReconfirmationSparesARecordThatExpiresWithinAThirdMoreThanTheInterval) {
  const struct {
    uint32_t ttl;
    bool reconfirmed;
  } cases[] = {{6, false}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ttl);
    CheckedRig rig;
    rig.multicast(response().answer(address(1, c.ttl)));
    CacheRecord& cr = *rig.cached("a.local").at(0);
    rig.locked([&] { ReconfirmCacheRecord(rig.m, cr, seconds(5)); });
    const Ticks age = rig.now() - cr.timeReceived;
    if (c.reconfirmed) {
      // Three intervals of its life lie behind a reconfirmed record.
      EXPECT_GE(age, seconds(15));
    } else {
      EXPECT_EQ(age, 0);
      EXPECT_EQ(cr.resrec.ttl, c.ttl);
    }
  }
}

TEST_F(Cache, UniqueAnswerEndsPollingAndIsRefreshedAtFourFifths) {
  const Question& q = ask("A.local", DnsType::A);
  multicast(response().answer(address(1, 100, kFlushClass)));
  EXPECT_EQ(q.ThisQInterval, seconds(3600));
  EXPECT_EQ(m.rrcache_active, 1u);
  CacheRecord& cr = *cached("a.local").at(0);
  // Four fifths of 100 s are 80 s, and the next query may come up to two seconds after that.
  EXPECT_NEAR(cr.nextRequiredQuery - now(), seconds(81), seconds(1));

  // An interval of 0 does not drop the record at once. It still gets 5 to 8 s in which somebody
  // can answer for it.
  locked([&] { ReconfirmCacheRecord(m, cr, 0); });
  EXPECT_GE(cr.expiry() - now(), seconds(5));
  EXPECT_LT(cr.expiry() - now(), seconds(8));
}

TEST_F(Cache, RecordThatBecomesUniqueStopsTheFirstQuestionThatPollsForIt) {
  Question& first = ask("a.local", DnsType::A);
  Question& second = ask("a.local", DnsType::Any);
  multicast(response().answer(address(1)));
  // The one record answers both questions. Both are set to a slow poll by hand, so that the change
  // of just the first can be seen.
  for (Question* q : {&first, &second}) {
    q->ThisQInterval = seconds(16);
    q->UnicastRequests = 2;
  }
  advance(seconds(5));
  multicast(response().answer(address(1, 120, kFlushClass)));
  EXPECT_EQ(first.ThisQInterval, seconds(3600));
  EXPECT_EQ(first.lastQueryTime, now());
  EXPECT_EQ(first.UnicastRequests, 0u);
  EXPECT_EQ(second.ThisQInterval, seconds(16));
  EXPECT_EQ(second.UnicastRequests, 2u);
  // Two events in all: the flush bit changes the record's class but is no news for those who
  // asked.
  EXPECT_THAT(events, ElementsAre("+10.0.0.1", "+10.0.0.1"));
}

TEST_F(Cache, IgnoresWhatNobodyCanHaveSent) {
  multicast(response().answer(address(1)), kAllOnesIPv4);
  multicast(response().answer(alias(1, 1)));
  // A direct reply from port 5353 that no question has requested.
  unicast(response().answer(address(1)), kNeighbour, 5353, 5353);
  Packet stub = response();
  // A DNS header alone takes 12 bytes.
  stub.bytes.resize(10);
  multicast(stub);
  EXPECT_EQ(m.rrcache_totalused, 0u);
  EXPECT_TRUE(hasLogged("length 10 too short"));

  Question& q = ask("a.local", DnsType::A);
  // Opens a short time in which direct replies are welcome. The stranger's is still ignored, the
  // neighbour's is taken, and two seconds later the neighbour is too late as well.
  q.unicastReplyRequested = now();
  unicast(response().answer(address(2)), kStranger, 5353, 5353);
  unicast(response().answer(address(3)), kNeighbour, 5353, 5353);
  advance(seconds(2));
  unicast(response().answer(address(4)), kNeighbour, 5353, 5353);
  EXPECT_THAT(events, ElementsAre("+10.0.0.3"));
}

TEST_F(Cache, KeepsWholeCopiesOfLongNamesAndData) {
  const std::string name = std::string(63, 'x') + "." + std::string(63, 'y') + ".long.local";
  // Labels of 63 characters are the longest that DNS allows. The NSEC bitmap is the longest too:
  // the lowest bit of its 32nd byte stands for type 255, which is Any.
  const Packet packet =
      response()
          .answer({name, DnsType::SOA, wireName(name) + wireName(name) + Buffer(20, 7)})
          .answer({name, DnsType::NSEC, wireName("") + Buffer{0, 32} + Buffer(32, 1)})
          .answer({name, DnsType::TXT, Buffer(69, 0)});
  multicast(packet);
  // The same packet again must refresh the three records and not add three more.
  multicast(packet);
  ASSERT_EQ(cached(name).size(), 3u);
  EXPECT_EQ(zoneNumbersOf(cached(name)[0]->resrec).back(), 0x07070707u);
  EXPECT_TRUE(listsType(cached(name)[1]->resrec, DnsType::Any));
}

TEST_F(Cache, ChangeOfCaseReplacesAService) {
  multicast(response().answer({"s.local", DnsType::SRV, serviceData(80, "host.local")}));
  multicast(response().answer({"s.local", DnsType::SRV, serviceData(80, "HOST.local")}));
  ASSERT_EQ(cached("s.local").size(), 2u);
  // Host names that differ in case alone are equal to DNS, yet the data counts as new, and the old
  // record is on its way out.
  EXPECT_EQ(cached("s.local")[0]->resrec.ttl, 0u);
}

TEST(CacheScenario, FullCacheRecyclesWhatNobodyAsksFor) {
  CheckedRig rig(4);
  rig.ask("a.local", DnsType::A);
  // A name takes an entry besides its records, so the alias and the first address already fill all
  // four. The second address needs room, and the alias, which nobody asked about, goes.
  rig.multicast(response().answer(alias(1, 2)).answer(address(1)).answer(address(2)));
  EXPECT_THAT(rig.cached("n1.local"), IsEmpty());
  rig.multicast(response().answer(address(3)).answer(address(4)));
  // With the name and three addresses the cache is full of wanted entries. The fourth address is
  // still reported, marked ~ because it could not be kept.
  EXPECT_THAT(rig.events, ElementsAre("+10.0.0.1", "+10.0.0.2", "+10.0.0.3", "~10.0.0.4"));

  // Static, since the callback captures nothing and the cache goes on using the entry after the
  // callback returns.
  static std::array<CacheEntity, 1> more;
  rig.m.StatusCallback = [](mDNS& m, Status status) {
    if (status == StatusGrowCache) addCacheStorage(m, more);
  };
  rig.multicast(response().answer(address(5)));
  EXPECT_EQ(rig.events.back(), "+10.0.0.5");
}

TEST(CacheScenario, LargeCacheGrowsOnlyWhileEnoughOfItIsWanted) {
  for (const auto& [active, mayGrow] : {std::pair{155u, false}, std::pair{156u, true}}) {
    CheckedRig rig(5001);
    rig.m.StatusContext = &rig.statuses;
    rig.m.StatusCallback = [](mDNS& m, Status status) {
      static_cast<std::vector<Status>*>(m.StatusContext)->push_back(status);
    };
    rig.m.rrcache_active = active;
    // 2501 names with one record each take 5002 entries, one more than there are, so the last
    // response forces a decision between growing and recycling.
    for (int i = 0; i <= 2500; ++i) rig.multicast(response().answer(alias(i, -1)));
    rig.m.rrcache_active = 0;
    // The count is mayGrow turned into a number: one request to grow, or none. Either way the
    // unwanted entries go, and a name with its one record remains.
    EXPECT_EQ(rig.statuses, std::vector(mayGrow, StatusGrowCache));
    EXPECT_EQ(rig.m.rrcache_totalused, 2u);
  }
}

TEST_F(Cache, FloodAndBurstOfAnswersAreNoticed) {
  Question& q = ask("a.local", DnsType::A);
  q.ThisQInterval = seconds(16);
  for (uint8_t i = 1; i <= 10; ++i) {
    // Checked before each response, so the first nine must leave the slow poll alone; the tenth
    // brings it down to 342 ticks.
    EXPECT_EQ(q.ThisQInterval, seconds(16));
    multicast(response().answer(address(i)));
  }
  EXPECT_EQ(q.ThisQInterval, 342);

  // Set by hand to stand one short of the limit. The next answer, the 4000th, is kept in full, and
  // the one after it gets a ttl of 0.
  q.CurrentAnswers = 3999;
  multicast(response().answer(address(11)).answer(address(12)));
  EXPECT_EQ(cached("a.local").at(10)->resrec.ttl, 120u);
  EXPECT_EQ(cached("a.local").at(11)->resrec.ttl, 0u);
}

TEST_F(Cache, RecordThatFourQueriesDoNotBringIsReconfirmed) {
  const Question& q = ask("a.local", DnsType::A);
  multicast(response().answer(address(1, 3600)).answer(address(2, 3600)));
  for (int i = 0; i < 4; ++i) {
    advance(seconds(1));
    // Another host's query lists the answers it knows. Address 2 is among them and address 1 is
    // not, and no response brings it, so after four such queries address 1 comes under suspicion.
    multicast(Packet().ask("a.local", DnsType::A).answer(address(2, 3600)));
  }
  EXPECT_LT(cached("a.local").at(0)->expiry() - now(), seconds(8));
  // Being listed as known does not refresh a record: 3600 - 4 = 3596 s remain.
  EXPECT_EQ(cached("a.local").at(1)->expiry() - now(), seconds(3596));
  EXPECT_EQ(q.duplicateQueries[0].time, now());

  advance(seconds(1));
  multicast(Packet().ask("a.local", DnsType::A).answer(address(9)));
  // This query knows an answer that the cache lacks, so it does not count as asking the same
  // thing, and the time noted stays that of the query before.
  EXPECT_EQ(now() - q.duplicateQueries[0].time, seconds(1));
}

using Questions = RigTest;

TEST_F(Questions, FollowTenAliasesAndNoMore) {
  const Question& q = ask("n0.local", DnsType::A);
  for (int i = 0; i <= 10; ++i) {
    multicast(response().answer(alias(i, i + 1)));
    // Lets the question move on to its new name before the next alias for that name arrives.
    settleQuestions();
  }
  // Eleven aliases were sent. The ten from n0 to n9 are followed; the one from n10 to n11 is
  // refused and logged.
  EXPECT_TRUE(DomainNamesEqual(q.qname, nameOf("n10.local")));
  EXPECT_TRUE(hasLogged("NOT following CNAME referral 10"));
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(Questions, HearADenialOnlyIfTheyAskForIt) {
  ask("a.local", DnsType::AAAA);
  ask("a.local", DnsType::A, [](Question& q) { q.returnIntermediates = true; });
  ask("a.local", DnsType::TXT, [](Question& q) { q.returnIntermediates = true; });
  // The bitmap 0x40 sets the bit of type 1, so an A record exists and other types do not. The AAAA
  // question has not asked to hear of denials, the A question is not denied, and that leaves TXT.
  multicast(
      response().answer({"a.local", DnsType::NSEC, wireName("a.local") + Buffer{0, 1, 0x40}}));
  EXPECT_THAT(events, ElementsAre("+none"));
}

TEST_F(Questions, StartIsRefusedOrRepaired) {
  Question& unicastOne =
      ask("a.local", DnsType::A, [](Question& q) { q.InterfaceID = InterfaceId::Unicast; });
  const uint16_t id = unicastOne.targetQueryId;
  EXPECT_NE(id, 0);
  // Starting a running question again must not disturb it; a new id would orphan the replies under
  // way.
  EXPECT_EQ(mDNS_StartQuery(m, unicastOne), StatusAlreadyRegistered);
  EXPECT_EQ(unicastOne.targetQueryId, id);

  const Question& repaired = ask("a.local", DnsType::A, [](Question& q) {
    q.Target = kNeighbour;
    q.targetPort = 80;
    q.timesOut = true;
  });
  // The target with port 80 is not accepted, but the question starts all the same, as a multicast
  // one. Its timeout of 5 s is then the next stop due.
  EXPECT_FALSE(repaired.isUnicast());
  EXPECT_EQ(m.NextQuestionStopTime - now(), seconds(5));

  Question q;
  EXPECT_EQ(mDNS_StartDomainQuery(m, q, DomainKind(5), {}, kEthernet, nullptr, nullptr),
            StatusBadParameter);
  EXPECT_EQ(mDNS_StopQuery(m, q), StatusBadReference);
  // One character more than a label may have.
  q.qname = nameOf(std::string(64, 'x'));
  EXPECT_EQ(mDNS_StartQuery(m, q), StatusInvalid);
  m.rrcache_size = 0;
  EXPECT_EQ(mDNS_StartQuery(m, q), StatusNoCache);
}

TEST_F(Questions, FirstDuplicateTakesOverScheduleAndCache) {
  Question& leader = ask("a.local", DnsType::A);
  Question& heir = ask("A.LOCAL", DnsType::A);
  Question& last = ask("a.local", DnsType::A);
  multicast(response().answer(address(1)));
  EXPECT_EQ(events.size(), 3u);
  // An unusual value, to show below that the heir continues the leader's schedule rather than
  // starting its own.
  leader.ThisQInterval = seconds(9);

  EXPECT_EQ(mDNS_StopQuery(m, leader), StatusOk);
  EXPECT_EQ(leader.ThisQInterval, -1);
  EXPECT_EQ(heir.duplicateOf, nullptr);
  EXPECT_EQ(heir.ThisQInterval, seconds(9));
  EXPECT_EQ(last.duplicateOf, &heir);
  // The cache record refers to the question that keeps it active. Left on the leader, it would
  // refer to one that is already stopped.
  EXPECT_EQ(cached("a.local").at(0)->CRActiveQuestion, &heir);

  EXPECT_EQ(mDNS_StopQuery(m, last), StatusOk);
  EXPECT_EQ(mDNS_StopQuery(m, heir), StatusOk);
  EXPECT_EQ(m.rrcache_active, 0u);
}

TEST_F(Questions, TimeOutAsTheClosestResolverSays) {
  // The longest domain that ends the name a.b.local wins, whatever its case. Of b.local and
  // B.local the earlier in the list counts, hence 8 s; c.b.local is longer but does not match.
  for (const auto& [domain, timeout] :
       {std::pair{"local", 7u}, {"b.local", 8u}, {"B.local", 9u}, {"c.b.local", 10u}}) {
    m.ResolverList.push_back({.domain = nameOf(domain), .timeout = timeout});
  }
  const Question& q = ask("a.b.local", DnsType::A, [](Question& asked) { asked.timesOut = true; });
  EXPECT_EQ(q.stopTime - now(), seconds(8));
}

TEST_F(Questions, CallbackMayStopItselfAndTheNext) {
  Question& first = ask("a.local", DnsType::A);
  first.context = &ask("a.local", DnsType::Any);
  ask("a.local", DnsType::A);
  // Stops the question being answered and the one after it while the answer is still going round.
  // The third question, a duplicate of the first, must get its answer nonetheless; the single
  // event is its own.
  first.callback = [](mDNS& responder, Question& q, const ResourceRecord*, AnswerEvent) {
    EXPECT_EQ(mDNS_StopQuery(responder, q), StatusOk);
    EXPECT_EQ(mDNS_StopQuery(responder, *static_cast<Question*>(q.context)), StatusOk);
  };
  multicast(response().answer(address(1)));
  EXPECT_THAT(events, ElementsAre("+10.0.0.1"));
}

TEST_F(Questions, LocalAddressShutsOutTheNetwork) {
  const Question& q = ask("a.local", DnsType::A);
  AuthRecord& local = publish(address(7), RecordKindUnique, InterfaceId::LocalOnly);
  // Same name and type but other data, so it conflicts with the unique record before it.
  publish(address(8), RecordKindUnique, InterfaceId::LocalOnly);
  EXPECT_THAT(statuses, ElementsAre(StatusOk, StatusNameConflict));

  locked([&] { AnswerAllLocalQuestionsWithLocalAuthRecord(m, local, AnswerEvent::Add); });
  // As long as the local record answers the name, the response from the network is not reported,
  // and an interval of 0 keeps the question off the wire.
  multicast(response().answer(address(1)));
  EXPECT_THAT(events, ElementsAre("+10.0.0.7"));
  EXPECT_EQ(q.ThisQInterval, 0);
}

using Interfaces = RigTest;

TEST_F(Interfaces, SecondAddressTakesOverAndTheLastOnePurges) {
  NetworkInterfaceInfo& first = platform.ethernet;
  NetworkInterfaceInfo second{
      .InterfaceID = kEthernet, .Address = kNeighbour, .MulticastCapable = true};
  // Has no netmask yet, which alone makes it invalid; the mask set below is the one change before
  // it is accepted.
  EXPECT_EQ(mDNS_RegisterInterface(m, second, false), StatusInvalid);
  EXPECT_EQ(mDNS_RegisterInterface(m, first, false), StatusAlreadyRegistered);
  second.NetMask = first.NetMask;
  Question& q = ask("a.local", DnsType::A, [](Question& asked) { asked.InterfaceID = kEthernet; });
  multicast(response().answer(address(1, 3600, kFlushClass)));
  const CacheRecord& cr = *cached("a.local").at(0);

  EXPECT_EQ(mDNS_RegisterInterface(m, second, false), StatusOk);
  // A link has one active entry. The second address waits, then takes over without a purge, so
  // record and question stay as they were.
  EXPECT_FALSE(second.InterfaceActive);
  mDNS_DeregisterInterface(m, first, false);
  EXPECT_TRUE(second.InterfaceActive && second.IPv4Ready);
  EXPECT_EQ(cr.resrec.ttl, 3600u);
  EXPECT_EQ(q.ThisQInterval, seconds(3600));

  // The last address goes, marked as flapping. The hour-long record is cut to 30 to 42 s but not
  // dropped, in case the link returns, and the question sleeps.
  mDNS_DeregisterInterface(m, second, true);
  EXPECT_NEAR(cr.expiry() - now(), seconds(36), seconds(6));
  EXPECT_EQ(q.ThisQInterval, 0);
  EXPECT_EQ(mDNS_RegisterInterface(m, second, true), StatusOk);
  EXPECT_EQ(q.ThisQInterval, 3078);
  EXPECT_EQ(q.lastQueryTime + q.ThisQInterval - now(), seconds(5));

  mDNS_DeregisterInterface(m, second, false);
  // Without the flapping mark the record is at once a minute past its expiry.
  EXPECT_EQ(cr.expiry() - now(), -seconds(60));
}

TEST(InterfaceScenario, LinkThatComesUpAgainIsProbedAndAskedAnew) {
  const struct {
    bool flapping;
    Ticks sendingHeldFor;  // 0: not held
    uint8_t announcements;
    Ticks probeDelay;
    Ticks firstQueryInterval;
    Ticks queryDelay;
  } cases[] = {
      {false, 0, 8, 512, 342, 0},
      {true, 1000, 1, seconds(5), 3078, seconds(5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flapping);
    CheckedRig rig;
    mDNS& m = rig.m;
    AuthRecord& verified = rig.publish({"v.local", DnsType::TXT, {0}}, RecordKindVerified);
    AuthRecord& dependent = rig.makeRecord({"d.local", DnsType::TXT, {0}}, RecordKindUnique);
    // Must be set before the record is registered, hence makeRecord here and publish for the
    // others.
    dependent.DependentOn = &verified;
    ASSERT_EQ(mDNS_Register(m, dependent), StatusOk);
    AuthRecord& shared = rig.publish({"s.local", DnsType::TXT, {0}}, RecordKindShared);
    // Marks the announcements as used up, so that the counts below can only come from the link's
    // return.
    shared.announceCount = 0;
    const AuthRecord& wide = rig.publish({"w.example", DnsType::TXT, {0}}, RecordKindShared);

    Question& dormant =
        rig.ask("a.local", DnsType::A, [](Question& q) { q.InterfaceID = kEthernet; });
    Question& slow = rig.ask("b.local", DnsType::A);
    Question& quick = rig.ask("c.local", DnsType::A);
    const Question& unicast = rig.ask("c.example", DnsType::A);
    const Ticks unicastInterval = unicast.ThisQInterval;

    mDNS_DeregisterInterface(m, rig.platform.ethernet, false);
    rig.advance(seconds(10));
    // Slower than a fresh start, so it is to be restarted; the 100 ticks below are quicker than
    // the first interval and are to be left alone.
    slow.ThisQInterval = seconds(3600);
    quick.ThisQInterval = 100;
    rig.locked(
        [&] { m.SuppressSending = c.sendingHeldFor ? m.timenow + c.sendingHeldFor : Time(); });
    ASSERT_EQ(mDNS_RegisterInterface(m, rig.platform.ethernet, c.flapping), StatusOk);

    if (c.sendingHeldFor) {
      // The hold of 1000 ticks is longer than the random pause of at most 342 and must not be
      // shortened by it.
      EXPECT_EQ(m.SuppressSending - rig.now(), c.sendingHeldFor);
    }
    EXPECT_EQ(m.AnnounceOwner - rig.now(), seconds(60));
    EXPECT_EQ(m.SuppressProbes - rig.now(), c.probeDelay);

    EXPECT_EQ(verified.kind(), RecordKindUnique);
    EXPECT_EQ(verified.ProbeCount, 3);
    EXPECT_EQ(verified.dueTime() - rig.now(), c.probeDelay);
    // Rests on the record it depends on and so does no probing itself.
    EXPECT_EQ(dependent.kind(), RecordKindVerified);
    EXPECT_EQ(dependent.ProbeCount, 0);
    EXPECT_EQ(shared.ProbeCount, 0);
    EXPECT_EQ(shared.announceCount, c.announcements);
    EXPECT_EQ(verified.announceCount, kAnnounceCount);
    // Its name lies outside .local, so a link that returns does not make it announced anew.
    EXPECT_EQ(wide.announceCount, 0);

    for (const Question* q : {&dormant, &slow}) {
      EXPECT_EQ(q->ThisQInterval, c.firstQueryInterval);
      EXPECT_EQ(q->UnicastRequests, 2u);
      // The sum is when the next query is due. After flapping that is 5 s away though the interval
      // is only about 3 s, so lastQueryTime lies in the future.
      EXPECT_EQ(q->lastQueryTime + q->ThisQInterval - rig.now(), c.queryDelay);
    }
    EXPECT_EQ(quick.ThisQInterval, 100);
    EXPECT_EQ(quick.UnicastRequests, 0u);
    EXPECT_EQ(unicast.ThisQInterval, unicastInterval);
    EXPECT_EQ(unicast.UnicastRequests, 0u);
  }
}

// Up to a third of a second, at random, so that hosts that see a link come up together do not all
// speak at once.
TEST(InterfaceScenario, LinkThatComesUpHoldsSendingForARandomPause) {
  std::set<Ticks> delays;
  for (uint32_t seed = 0; seed < 64; ++seed) {
    CheckedRig rig;
    mDNS_DeregisterInterface(rig.m, rig.platform.ethernet, false);
    rig.advance(seconds(10));
    // Clears any hold left over, so that the delay measured is the one chosen at registration.
    rig.locked([&] { rig.m.SuppressSending = Time(); });
    seedRandom(seed);
    ASSERT_EQ(mDNS_RegisterInterface(rig.m, rig.platform.ethernet, false), StatusOk);
    const Ticks delay = rig.m.SuppressSending - rig.now();
    EXPECT_GE(delay, 0) << "seed " << seed;
    EXPECT_LE(delay, 342) << "seed " << seed;
    delays.insert(delay);
  }
  // Bounds alone would let a constant pass. The seeds must give many values and reach the lowest
  // and the highest quarter, below 85 and above 256 ticks.
  EXPECT_GT(delays.size(), 16u);
  EXPECT_LT(*delays.begin(), 342 / 4);
  EXPECT_GT(*delays.rbegin(), 342 * 3 / 4);
}

TEST(InterfaceScenario, QuestionsRememberTheLastTwoLinksThatWent) {
  const std::vector<uint8_t> cases[] = {{}, {2}, {2, 3}};
  for (const std::vector<uint8_t>& othersGone : cases) {
    SCOPED_TRACE(othersGone.size());
    CheckedRig rig;
    Question& q = rig.ask("a.local", DnsType::A);
    // A list, because registered entries must keep their addresses while more are added.
    std::list<NetworkInterfaceInfo> others;
    for (const uint8_t id : othersGone) {
      others.push_back({.InterfaceID = InterfaceId(id),
                        .Address = IPv4Address{10, 0, id, 1},
                        .NetMask = rig.platform.ethernet.NetMask,
                        .MulticastCapable = true});
      ASSERT_EQ(mDNS_RegisterInterface(rig.m, others.back(), false), StatusOk);
    }
    // Ethernet goes first and the others after it, so with two others it is the oldest of three
    // departures and forgotten. The question then treats its return as a new link and asks at
    // once.
    mDNS_DeregisterInterface(rig.m, rig.platform.ethernet, true);
    for (NetworkInterfaceInfo& other : others) mDNS_DeregisterInterface(rig.m, other, true);

    q.ThisQInterval = seconds(3600);
    ASSERT_EQ(mDNS_RegisterInterface(rig.m, rig.platform.ethernet, true), StatusOk);
    const bool sawItGo = othersGone.size() < 2;
    EXPECT_EQ(q.ThisQInterval, sawItGo ? 3078 : 342);
    EXPECT_EQ(q.lastQueryTime + q.ThisQInterval - rig.now(), sawItGo ? seconds(5) : 0);
  }
}

TEST_F(Interfaces, LastAddressToLeaveTakesTheLinksServersAlong) {
  NetworkInterfaceInfo second{.InterfaceID = kEthernet,
                              .Address = kNeighbour,
                              .NetMask = platform.ethernet.NetMask,
                              .MulticastCapable = true};
  ASSERT_EQ(mDNS_RegisterInterface(m, second, false), StatusOk);
  // Both servers are scoped to a link, but just the first to the one that goes away.
  useServers({{.InterfaceID = kEthernet, .address = kNameServer, .isScoped = true},
              {.InterfaceID = InterfaceId(2), .address = kStranger, .isScoped = true}});
  const DNSServer& onLink = m.ServerList.front();
  const DNSServer& elsewhere = m.ServerList.back();

  mDNS_DeregisterInterface(m, platform.ethernet, false);
  // The second address still holds the link, so its server stays in use.
  EXPECT_EQ(onLink.InterfaceID, kEthernet);
  EXPECT_EQ(onLink.testState, ServerTest::Untested);

  mDNS_DeregisterInterface(m, second, false);
  EXPECT_EQ(onLink.InterfaceID, InterfaceId::Any);
  EXPECT_EQ(onLink.testState, ServerTest::Disabled);
  EXPECT_EQ(elsewhere.InterfaceID, InterfaceId(2));
  EXPECT_EQ(elsewhere.testState, ServerTest::Untested);
}

}  // namespace

}  // namespace mdns
