// The responder as a whole: its start and exit, its time, its configuration and its log.
#include "mdns/checked_rig.h"
#include "mdns/core/delivery.h"
#include "mdns/core/deregistration.h"
#include "mdns/core/message_io.h"
#include "mdns/core/registration.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/random.h"
#include "mdns/unicast/configuration.h"
#include "mdns/unicast/dynamic_host_names.h"
#include "support/shared_responder_port.h"

namespace mdns {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using Responder = RigTest;

// The rig starts 1501 ticks before the wrap, and a second has 1024 ticks. Two seconds therefore
// take the count from 4294965795 to 547, a smaller number that is still 2048 later when
// subtracted.
TEST_F(Responder, TimeCrossesTheWrapAndNeverRunsBackwards) {
  const auto readTime = [&] { return locked([&] { return m.timenow; }); };
  const Time start = readTime();
  advance(seconds(2));
  const Time later = readTime();
  EXPECT_LT(later.count(), start.count());
  EXPECT_EQ(later - start, 2048);

  // The wall clock steps back by 100 ticks while the time read stays put. The next tick forward
  // counts at once, so the step is absorbed and not waited out.
  advance(-100);
  EXPECT_EQ(readTime(), later);
  advance(1);
  EXPECT_EQ(readTime() - later, 1);
  // Outside the lock timenow is unset, which is why readTime takes the lock.
  EXPECT_FALSE(m.timenow.isSet());
}

TEST(NextEvent, IsTheEarliestThatCounts) {
  const struct {
    const char* name;
    void (*arrange)(mDNS&);
    // Ticks from now to NextEventTime, with a probe due in 10 and a proxy retry due in 3. The
    // retry counts only for the sleep that is not delayed.
    Ticks expected;
  } cases[] = {
      {"a probe", [](mDNS&) {}, 10},
      {"sending is held back", [](mDNS& m) { m.SuppressSending = m.timenow + 20; }, 20},
      {"a time-out", [](mDNS& m) { m.NextQuestionStopTime = m.timenow + 5; }, 5},
      {"a sleep", [](mDNS& m) { m.SleepDeadline = m.timenow + 99; }, 3},
      {"a delayed sleep", [](mDNS& m) { m.SleepDeadline = m.SleepDelayUntil = m.timenow + 7; }, 7},
      {"local work", [](mDNS& m) { m.LocalRemovalsPending = true; }, 0},
      {"no platform", [](mDNS& m) { m.PlatformStatus = StatusWaiting; }, 0x78000000},
  };
  for (const auto& c : cases) {
    CheckedRig rig;
    // NextEventTime is worked out when the lock is released, so the fields are set inside it and
    // the result is read after it.
    rig.locked([&] {
      rig.m.SuppressSending = {};
      rig.m.NextScheduledProbe = rig.now() + 10;
      rig.m.NextProxyRetryTime = rig.now() + 3;
      c.arrange(rig.m);
    });
    EXPECT_EQ(rig.m.NextEventTime - rig.now(), c.expected) << c.name;
  }
}

TEST(RandomNumbers, AboveTheMaximumAreDrawnAgain) {
  // Modulo 8, 21 x + 1 runs through 0 1 6 7 4 5 2 3, and 100 steps from 0 end at 4.
  seedRandom(0);
  // From 4 the generator goes on to 5 2 3 0 1, then to 6 and 7. Those two exceed 5 and are
  // skipped, so the sixth result is 4. Reducing them modulo 6 would give 0 there.
  for (const uint32_t expected : {5, 2, 3, 0, 1, 4}) EXPECT_EQ(mDNSRandomUpTo(5), expected);
  EXPECT_EQ(mDNSRandomUpTo(0), 0u);
}

TEST(Claims, ThatFailAreLoggedWithTheCallersPlaceAndStopABuildWithAssertions) {
  // Static, so that the writer can reach it without a capture.
  static Lines lines;
  const LogSettings saved = logSettings;
  logSettings.writer = [](const char*, const char* text, LogLevel) { lines.emplace_back(text); };
  EXPECT_DEBUG_DEATH(mustSucceed(StatusBadReference), "responder_test\\.cpp:[0-9]+: -65541 from");
#ifdef NDEBUG
  // With assertions the call dies in a child process and this process's lines stay empty. The text
  // can be checked only where the call ran here.
  EXPECT_THAT(lines, ElementsAre(AllOf(HasSubstr("-65541"), HasSubstr("responder_test.cpp:"))));
#endif
  logSettings = saved;
}

TEST_F(Responder, SecondRegistrationOfAnInterfaceLeavesItsBrowseRunning) {
  NetworkInterfaceInfo& ethernet = platform.ethernet;
  // The rig's start has registered this interface already. It is taken out and put back with
  // NetWakeCapable set, which makes the registration start WakeBrowse.
  mDNS_DeregisterInterface(m, ethernet, false);
  ethernet.NetWakeCapable = true;
  ASSERT_EQ(mDNS_RegisterInterface(m, ethernet, false), StatusOk);
  EXPECT_EQ(m.QuestionList, &ethernet.WakeBrowse);

  // The refused call must leave WakeBrowse alone, as it is still linked into QuestionList. One
  // deregistration then has to empty the list, although two registrations were tried.
  EXPECT_EQ(mDNS_RegisterInterface(m, ethernet, false), StatusAlreadyRegistered);
  mDNS_DeregisterInterface(m, ethernet, false);
  EXPECT_EQ(m.QuestionList, nullptr);
}

TEST_F(Responder, CallbackMayWithdrawTheLocalAddressThatIsTakenBackNext) {
  Question& q = ask("a.local", DnsType::Any);
  const auto deliver = [&](const Record& record) -> AuthRecord& {
    AuthRecord& rr = makeRecord(record, RecordKindKnownUnique, InterfaceId::LocalOnly);
    // The first record heads the set, its own entry included. The records live in a list, so this
    // pointer and the one kept in q.context stay valid as more are added.
    rr.setHead = &records.front();
    EXPECT_EQ(mDNS_Register(m, rr), StatusOk);
    locked([&] { AnswerAllLocalQuestionsWithLocalAuthRecord(m, rr, AnswerEvent::Add); });
    return rr;
  };
  deliver({"a.local", DnsType::A, {10, 0, 0, 1}});
  q.context = &deliver({"a.local", DnsType::AAAA, Buffer(16, 1)});
  deliver({"a.local", DnsType::A, {10, 0, 0, 3}});
  ASSERT_EQ(q.LOAddressAnswers, 3);

  q.callback = [](mDNS& responder, Question& asked, const ResourceRecord*, AnswerEvent) {
    // The exchange empties the context, so the second record is withdrawn during the first removal
    // event only. The walk over the addresses must survive losing the record it would visit next.
    if (void* next = std::exchange(asked.context, nullptr)) {
      EXPECT_EQ(mDNS_Deregister(responder, *static_cast<AuthRecord*>(next)), StatusOk);
    }
  };
  EXPECT_TRUE(locked([&] { return LocalRecordRmvEventsForQuestion(m, q); }));
  EXPECT_EQ(q.LOAddressAnswers, 1);
}

TEST_F(Responder, DumpsAMessageRecordByRecord) {
  // Uncompressed, this is 12 bytes of header, 15 of question, 25 of answer and 23 of additional
  // record, 75 in all. Without its last byte it has the 74 that the dump reports.
  Packet reply = response(7, 0x0083)
                     .ask("a.example", DnsType::A)
                     .answer({"a.example", DnsType::A, {10, 0, 0, 1}})
                     .additional({"a.example", DnsType::TXT, {1, 'x'}});
  reply.bytes.pop_back();
  log.clear();
  unicast(reply);
  // The dump is nine lines long and anything logged after it is dropped. A shorter log would be
  // filled up with empty lines and fail the comparison.
  log.resize(9);
  EXPECT_THAT(
      log, ElementsAre("-- Received UDP DNS Response (flags 8483) RCODE: NXDomain (3) AA RA "
                       "ID: 7 74 bytes from 198.51.100.53:53 to 192.168.1.20:40000 --",
                       " 1 Questions", " 0 a.example. Addr", " 1 Answers",
                       " 0 TTL     120    4 a.example. Addr 10.0.0.1", " 0 Authorities",
                       " 1 Additionals", "ERROR: Premature end of packet data", "--------------"));
}

// Replaces the fake's reading of the configuration altogether, so its servers and search domains
// are not delivered here.
struct ConfiguredPlatform : FakePlatform {
  void mDNSPlatformReadDNSConfig(mDNS&, bool, bool, DomainName* hostName) override {
    // The caller passes null when it does not want the host name.
    if (hostName) *hostName = dynamicName;
  }
  Status mDNSPlatformPrimaryInterface(IpAddress& v4, IpAddress&, IpAddress&) override {
    v4 = primary;
    return StatusOk;
  }
  void mDNSPlatformHostNameStatus(NameView, Status status) override { reports.push_back(status); }

  DomainName dynamicName;
  IpAddress primary;
  std::vector<Status> reports;
};

TEST_F(Responder, DynamicNameAndPrimaryAddressFollowTheConfiguration) {
  ConfiguredPlatform configured;
  m.Platform = &configured;
  configured.dynamicName = nameOf("one.example");
  // A link-local address is not advertised, so AdvertisedAddrV4 stays unset until the second round
  // supplies another one.
  configured.primary = IPv4Address{169, 254, 0, 1};
  EXPECT_EQ(uDNS_SetupDNSConfig(m), StatusOk);
  EXPECT_FALSE(m.AdvertisedAddrV4.isSet());
  EXPECT_THAT(configured.reports, ElementsAre(StatusWaiting, StatusTransient));

  configured.dynamicName = nameOf("two.example");
  configured.primary = kStranger;
  EXPECT_EQ(uDNS_SetupDNSConfig(m), StatusOk);
  EXPECT_TRUE(mDNSAddressesEqual(m.AdvertisedAddrV4, kStranger));
  EXPECT_TRUE(m.HostNameList && !m.HostNameList->next &&
              DomainNamesEqual(m.HostNameList->name, nameOf("two.example")));
  // The rig shuts down after this body, when the local platform is gone, so the responder must
  // have its own back.
  m.Platform = &platform;
}

TEST_F(Responder, SystemPlatformCanBeNoSleepProxyAndSendsNothingOverTcp) {
  PlatformSupport system;
  m.Platform = &system;
  becomeSleepProxy();
  EXPECT_TRUE(hasLogged("Failed to allocate SPSSocket"));
  EXPECT_EQ(m.ProxyState, ProxyServiceState::Off);

  TCPSocket connection;
  InitDNSMessageHeader(m.OutMessage, 1, 0);
  EXPECT_EQ(mDNSSendDNSMessage(m, m.OutMessage, {.connection = &connection}),
            StatusConnectionFailed);
  EXPECT_EQ(mDNSSendDNSMessage(m, m.OutMessage, {kNameServer, 53}), StatusOk);
  // The destination is the one just accepted, so only the size, 12 bytes of header and 8941 of
  // data, can cause the refusal.
  m.OutMessage.size = 12 + 8941;
  EXPECT_EQ(mDNSSendDNSMessage(m, m.OutMessage, {kNameServer, 53}), StatusBadParameter);
  m.Platform = &platform;
}

TEST(SystemPlatform, StartsAndExitsRepeatedly) {
  const test::SharedResponderPort port;
  const auto m = std::make_unique<mDNS>();
  PlatformSupport system;
  std::vector<CacheEntity> cache(500);
  // The second round starts the same object again, so nothing may survive the first: the cache
  // must count 500 entries and not 1000, and the socket must be closed.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(mDNS_Init(*m, system, cache, false, nullptr, nullptr), StatusOk);
    EXPECT_EQ(m->rrcache_size, 500u);
    EXPECT_TRUE(endsIn(m->MulticastHostname, kLocalDomain));
    EXPECT_NE(m->InterfaceList, nullptr);
    EXPECT_FALSE(m->UnicastOn5353);
    EXPECT_EQ(m->RecordList, nullptr);
    const IpAddress loopback = IPv4Address{127, 0, 0, 1};
    EXPECT_TRUE(mDNSAddressesEqual(system.mDNSPlatformSourceAddrForDest(loopback), loopback));

    mDNS_StartExit(*m);
    mDNS_FinalExit(*m);
    EXPECT_EQ(m->InterfaceList, nullptr);
    EXPECT_FALSE(system.UnicastSocket.isOpen());
  }
}

}  // namespace
}  // namespace mdns
