// Registered records and services: their schedule, the answers that they give, and their conflicts.
#include "mdns/checked_rig.h"
#include "mdns/core/deregistration.h"
#include "mdns/core/registration.h"

namespace mdns {
namespace {

using Records = RigTest;
using Services = RigTest;

// The length takes a single byte, so a value may have at most 255 characters.
Record text(std::string_view value, uint32_t ttl = 120) {
  return {"t.local", DnsType::TXT, Buffer{uint8_t(value.size())} + test::bytesOf(value), ttl};
}

TEST(Registration, RefusesWhatIsMalformed) {
  // Each case spoils one thing in a record that would otherwise be accepted. A label may have 63
  // bytes, so 64 is too many; the data of "a" is 01 61, and a length of 2 points past its end.
  const struct {
    const char* name;
    void (*spoil)(Rig&, AuthRecord&);
    Status expected;
  } cases[] = {
      {"TTL", [](Rig&, AuthRecord& rr) { rr.resrec.ttl = 0x80000000; }, StatusBadParameter},
      {"kind", [](Rig&, AuthRecord& rr) { rr.resrec.RecordType = {}; }, StatusBadParameter},
      {"exit", [](Rig& rig, AuthRecord&) { mDNS_StartExit(rig.m); }, StatusNotRunning},
      {"twice", [](Rig& rig, AuthRecord& rr) { EXPECT_EQ(mDNS_Register(rig.m, rr), StatusOk); },
       StatusAlreadyRegistered},
      {"interface", [](Rig&, AuthRecord& rr) { rr.resrec.InterfaceID = InterfaceId(9); },
       StatusBadReference},
      {"name", [](Rig&, AuthRecord& rr) { rr.namestorage.bytes[0] = 64; }, StatusInvalid},
      {"data", [](Rig&, AuthRecord& rr) { rr.resrec.rdata[0] = 2; }, StatusInvalid},
      {"no group",
       [](Rig& rig, AuthRecord&) { rig.m.DivertAdvertisements = rig.m.AuthTable.busy = true; },
       StatusNoMemory},
  };
  for (const auto& c : cases) {
    CheckedRig rig;
    AuthRecord& rr = rig.makeRecord(text("a"), RecordKindUnique);
    c.spoil(rig, rr);
    EXPECT_EQ(mDNS_Register(rig.m, rr), c.expected) << c.name;
    // A refusal is told by the return value alone, not by the callback. The record that is
    // registered twice has reported nothing either, as its probes are still to come.
    EXPECT_THAT(rig.statuses, IsEmpty()) << c.name;
  }
}

TEST_F(Records, AnnouncementsWaitForTheProbesOfOthers) {
  advance(seconds(1));
  const AuthRecord& unique = publish(text("a", 0), RecordKindUnique);
  EXPECT_THAT(statuses, IsEmpty());
  // A TTL of zero asks for the default.
  EXPECT_EQ(unique.resrec.ttl, 4500u);
  // The first probe comes after a random delay of 128 to 256 ticks.
  EXPECT_NEAR(unique.dueTime() - now(), 192, 64);
  EXPECT_EQ(m.NextScheduledProbe, unique.dueTime());

  const AuthRecord& shared = publish({"empty.local", DnsType::TXT, {}}, RecordKindShared);
  // Only the shared record has reported, since it need not wait for probes.
  EXPECT_THAT(statuses, ElementsAre(StatusOk));
  // The announcement is put 1024 ticks behind the first probe of the unique record, so that both
  // kinds can go out together once probing is over.
  EXPECT_EQ(shared.dueTime() - unique.dueTime(), 768 + 256);
  // TXT data may not be empty, so a single byte stands in for it.
  EXPECT_EQ(shared.resrec.dataLength, 1);
}

TEST(Deregistration, OnlyAnnouncedSharedRecordsOweGoodbyes) {
  const struct {
    RecordKind kind;
    bool wasAnnounced;
    DeregistrationMode mode;
    int goodbyes;
  } cases[] = {
      {RecordKindShared, true, DeregistrationMode::Normal, 3},
      {RecordKindShared, true, DeregistrationMode::Rapid, 1},
      {RecordKindShared, false, DeregistrationMode::Normal, 0},
      {RecordKindKnownUnique, true, DeregistrationMode::Normal, 0},
  };
  for (const auto& c : cases) {
    CheckedRig rig;
    AuthRecord& rr = rig.publish(text("a"), c.kind);
    // Nothing is sent in this test, so the mark of an announced record is set by hand.
    rr.needsGoodbye = c.wasAnnounced;
    const auto withdraw = [&] { return mDNS_Deregister_internal(rig.m, rr, c.mode); };
    EXPECT_EQ(rig.locked(withdraw), StatusOk);
    // Without a goodbye to send, the record leaves the list at once and the list is empty.
    // Otherwise it stays until its goodbyes are out.
    EXPECT_EQ(rig.m.RecordList ? rr.announceCount : 0, c.goodbyes);
    // StatusMemoryFree hands the record back to its owner. While goodbyes are owed, the last
    // report is still the one from publishing.
    EXPECT_EQ(rig.statuses.back(), c.goodbyes ? StatusOk : StatusMemoryFree);
    // A second withdrawal is refused in both states, whether the record is on its way out or gone.
    EXPECT_EQ(rig.locked(withdraw), StatusBadReference);
  }
}

TEST(Registration, DuplicateOfAVerifiedRecordNeedsNoProbes) {
  // The twin's verification holds for the duplicate too. If the twin is itself still probing, the
  // duplicate keeps all three probes to do.
  for (const auto& [twinKind, probes] : {std::pair{RecordKindVerified, 0}, {RecordKindUnique, 3}}) {
    CheckedRig rig;
    rig.publish(text("a"), twinKind);
    const AuthRecord& duplicate = rig.publish(text("a"), RecordKindUnique);
    EXPECT_EQ(rig.m.DuplicateList, &duplicate);
    EXPECT_EQ(duplicate.ProbeCount, probes) << twinKind;
  }
}

TEST_F(Records, DuplicateCarriesOnWithoutAGoodbye) {
  AuthRecord& first = publish(text("a"), RecordKindShared);
  AuthRecord& second = publish(text("a"), RecordKindShared);
  EXPECT_EQ(m.DuplicateList, &second);
  // The first record owes a goodbye and five announcements, which shows what becomes of each when
  // the duplicate takes its place.
  first.needsGoodbye = true;
  first.announceCount = 5;

  EXPECT_EQ(mDNS_Deregister(m, first), StatusOk);
  // The memory is free at once although a goodbye was owed: the same data is still offered by the
  // second record, and a goodbye would remove it from the caches of others.
  EXPECT_EQ(statuses.back(), StatusMemoryFree);
  EXPECT_EQ(m.RecordList, &second);
  EXPECT_EQ(second.announceCount, 5);

  AuthRecord& third = publish(text("a"), RecordKindShared);
  // A record that is already leaving must not be withdrawn again, nor may its duplicate be moved
  // up by the attempt.
  second.resrec.RecordType = RecordKindDeregistering;
  EXPECT_EQ(mDNS_Deregister(m, second), StatusBadReference);
  EXPECT_EQ(m.DuplicateList, &third);
  EXPECT_EQ(third.kind(), RecordKindShared);
}

TEST_F(Records, DivertedRecordStaysOnTheHostAndHandsOverThere) {
  m.DivertAdvertisements = true;
  AuthRecord& first = publish(text("a"), RecordKindUnique);
  AuthRecord& second = publish(text("a"), RecordKindUnique, kEthernet);
  // The first record is accepted without probes, as it is not offered on the network. The second
  // waits as its duplicate, though it names an interface.
  EXPECT_THAT(statuses, ElementsAre(StatusOk));
  EXPECT_EQ(m.RecordList, nullptr);
  EXPECT_EQ(m.DuplicateList, &second);

  EXPECT_EQ(mDNS_Deregister(m, first), StatusOk);
  EXPECT_FALSE(AuthRecordIsInTable(m.AuthTable, first));
  EXPECT_TRUE(AuthRecordIsInTable(m.AuthTable, second));
  // The successor moves from the list of duplicates into the table and counts as verified right
  // away.
  EXPECT_EQ(second.kind(), RecordKindVerified);

  // Scope and interface are put back to Any, and the record must still be recognized as
  // registered.
  second.scope = AuthRecordAny;
  second.resrec.InterfaceID = InterfaceId::Any;
  EXPECT_EQ(mDNS_Register(m, second), StatusAlreadyRegistered);
}

TEST(Exit, GivesUpGoodbyesOnlyWithoutAPlatform) {
  for (const Status platformStatus : {StatusOk, StatusWaiting}) {
    CheckedRig rig;
    AuthRecord& local = rig.publish(text("a"), RecordKindShared);
    local.needsGoodbye = true;

    // Its goodbye goes to its zone's server, which needs no link.
    AuthRecord& wide = rig.publish({"w.example", DnsType::TXT, {0}}, RecordKindShared);
    // There is no server in this test, so the state of a finished registration is set by hand.
    wide.state = regState_Registered;
    wide.needsGoodbye = true;

    rig.m.PlatformStatus = platformStatus;
    mDNS_StartExit(rig.m);
    // With the platform waiting, a goodbye on the link could not be sent, so the local record is
    // dropped instead of holding up the exit.
    EXPECT_EQ(isListed(rig.m.RecordList, local), platformStatus == StatusOk);
    EXPECT_TRUE(isListed(rig.m.RecordList, wide));
    EXPECT_EQ(wide.state, regState_DeregPending);
    // The next response is due now and nothing holds back sending, so the exit does not wait for
    // an earlier schedule.
    EXPECT_EQ(rig.m.NextResponseTime, rig.now());
    EXPECT_FALSE(rig.m.SuppressSending.isSet());
  }
}

TEST_F(Records, ExitSendsEachGoodbyeOnceAndAtOnce) {
  AuthRecord& announced = publish(text("a"), RecordKindShared);
  announced.needsGoodbye = true;
  AuthRecord& leaving = publish({"u.local", DnsType::TXT, {0}}, RecordKindShared);
  leaving.needsGoodbye = true;
  ASSERT_EQ(mDNS_Deregister(m, leaving), StatusOk);
  // Three goodbyes are owed before the exit begins. The exit cuts them down to one and makes it
  // due now, just as for the record that starts to leave only then.
  ASSERT_EQ(leaving.announceCount, 3);
  advance(seconds(5));

  mDNS_StartExit(m);
  for (const AuthRecord* rr : {&announced, &leaving}) {
    EXPECT_EQ(rr->kind(), RecordKindDeregistering);
    EXPECT_EQ(rr->announceCount, 1);
    EXPECT_EQ(rr->dueTime(), now());
  }
}

TEST(Conflict, FifteenthProbeFailureHoldsProbesOff) {
  // 13 earlier failures make this the 14th, which has no consequence; 14 make it the 15th, which
  // holds probes off for five seconds.
  for (const uint32_t earlier : {13u, 14u}) {
    CheckedRig rig;
    // A count of 2 out of 3 means that one probe has gone out, so the answer to come counts as a
    // conflict.
    rig.publish(text("a"), RecordKindUnique).ProbeCount = 2;
    rig.m.ProbeFailureCount = earlier;
    rig.advance(seconds(1));
    rig.multicast(response().answer(text("b")));
    EXPECT_EQ(rig.m.ProbeFailureCount, earlier + 1);
    EXPECT_EQ(rig.m.LastProbeFailure, rig.now());
    EXPECT_EQ(rig.m.SuppressProbes - rig.now() == seconds(5), earlier + 1 == 15) << earlier;
  }
}

TEST(Conflict, OutcomeDependsOnHowFarProbingHasCome) {
  // An unprobed record ignores other answers, one that is probing loses its name, and a verified
  // one has to prove itself again with four probes. A known unique record gives up without
  // probing. A TTL of 0 is a goodbye and no claim to the name. The same data with 60 of our 120
  // seconds is harmless, but 59 is less than half, so we answer to correct it. A flush bit on a
  // shared name would drop our record from the caches, so we answer on all interfaces.
  const struct {
    const char* name;
    RecordKind kind;
    uint8_t probesLeft;
    Record theirs;
    RecordKind expectedKind;
    uint8_t expectedProbes;
    InterfaceId expectedAnswer;
  } cases[] = {
      {"before the first probe", RecordKindUnique, 3, text("b"), RecordKindUnique, 3},
      {"while probing", RecordKindUnique, 2, text("b"), RecordKindUnregistered, 2},
      {"another type", RecordKindUnique, 2, {"t.local", DnsType::A, {1, 2, 3, 4}}, {}, 2},
      {"verified", RecordKindVerified, 0, text("b"), RecordKindUnique, 4},
      {"known unique", RecordKindKnownUnique, 0, text("b"), RecordKindUnregistered, 0},
      {"their goodbye", RecordKindVerified, 0, text("b", 0), RecordKindVerified, 0},
      {"echo", RecordKindVerified, 0, text("a", 60), RecordKindVerified, 0},
      {"short echo", RecordKindVerified, 0, text("a", 59), RecordKindVerified, 0, kEthernet},
      {"shared", RecordKindShared, 0, text("b"), RecordKindShared, 0},
      {"shared, flushed",
       RecordKindShared,
       0,
       {"t.local", DnsType::TXT, {0}, 120, kFlushClass},
       RecordKindShared,
       0,
       InterfaceId::All},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckedRig rig;
    AuthRecord& ours = rig.publish(text("a"), c.kind);
    ours.ProbeCount = c.probesLeft;
    rig.advance(seconds(2));
    rig.multicast(response().answer(c.theirs));
    EXPECT_EQ(ours.kind(), c.expectedKind);
    EXPECT_EQ(ours.ProbeCount, c.expectedProbes);
    EXPECT_EQ(ours.answerOn, c.expectedAnswer);
  }
}

TEST_F(Records, ConflictTakesTheDuplicatesAlongAndIsRateLimited) {
  // The first of the three equal records is the one probing, and the other two are its duplicates.
  for (int i = 0; i < 3; ++i) publish(text("a"), RecordKindUnique).ProbeCount = 2;
  m.ProbeFailureCount = 12;
  multicast(response().answer(text("b")));
  EXPECT_EQ(statuses, std::vector(3, StatusNameConflict));
  // The limit lies at 15 failures. Starting from 12, it is reached only if each of the three
  // records counts as a failure.
  EXPECT_EQ(m.SuppressProbes - now(), seconds(5));
}

TEST(Conflict, LaterDataWinsASimultaneousProbe) {
  // The data is 258 bytes long and differs in its last byte, so the comparison has to go on past
  // the first string.
  const auto longText = [](char last) {
    return Record{"t.local", DnsType::TXT,
                  text(std::string(255, 'x')).data + text({&last, 1}).data};
  };
  // Types are compared before data: A is 1 and TXT is 16, so ours wins over A whatever the
  // address. Then the bytes decide, and if one side ends first, the longer one wins: 01 61 loses
  // to 01 61 00. Equal data is no conflict.
  const std::tuple<Record, Record, bool> cases[] = {
      {text("a"), text("b"), true},
      {text("b"), text("a"), false},
      {text("a"), text("a"), false},
      {text("a"), {"t.local", DnsType::TXT, {1, 'a', 0}}, true},
      {text("a"), {"t.local", DnsType::A, {9, 9, 9, 9}}, false},
      {longText('a'), longText('b'), true},
      {longText('b'), longText('a'), false},
      {{"t.local", DnsType::TXT, Buffer(9000, 1)}, text(""), false},
  };
  for (const auto& [ours, theirs, isLost] : cases) {
    CheckedRig rig;
    AuthRecord& rr = rig.publish(ours, RecordKindUnique);
    // One probe left differs from the three of a fresh start, so a restart can be told from no
    // change.
    rr.ProbeCount = 1;
    rig.multicast(Packet().ask("t.local", DnsType::Any).authority(theirs));
    EXPECT_EQ(rr.ProbeCount, isLost ? 3 : 1);
    // The loser waits one second before it probes again, by which time the winner has finished and
    // can defend the name.
    EXPECT_EQ(rr.dueTime() - rig.now() == seconds(1), isLost);
  }
}

TEST(Conflict, HostTakesTheNextNameAndItsTargetsFollow) {
  CheckedRig rig(500, true);
  NetworkInterfaceInfo& ethernet = rig.platform.ethernet;
  EXPECT_EQ(rig.publishService(Rig::printer()), StatusOk);
  // The address must be seen as probing, or the answer of the other host would come too early to
  // count.
  ethernet.AddressRecord.ProbeCount = 2;
  rig.multicast(response().answer({"host.local", DnsType::A, {192, 168, 1, 30}}));

  const DomainName next = nameOf("host-2.local");
  EXPECT_TRUE(DomainNamesEqual(ethernet.AddressRecord.resrec.name, next));
  // The new name is as unproven as the old one was, so it gets the full three probes.
  EXPECT_EQ(ethernet.AddressRecord.ProbeCount, 3);
  // The reverse record and the service do not change their own names, but both point to the host
  // and must follow it.
  EXPECT_TRUE(DomainNamesEqual(*targetOf(ethernet.ReverseRecord.resrec), next));
  EXPECT_TRUE(DomainNamesEqual(*targetOf(rig.service.ServiceSRVRecord.resrec), next));
}

TEST(Query, IsAnsweredByMulticastUnicastOrAtOnce) {
  enum Plan { Nothing, Multicast, Unicast };
  const Packet plain = Packet().ask("t.local", DnsType::TXT);
  const Packet wantsUnicast = Packet().ask("t.local", DnsType::TXT, 0x8001);
  // The record has a TTL of 120 seconds. A multicast 30 seconds ago, a quarter of that, is stale,
  // so the answer is multicast even if unicast was asked for. A known answer counts from half the
  // TTL on: 60 silences us and 59 does not. A port other than 5353 marks a legacy querier, which
  // gets its own reply at once.
  const struct {
    const char* name;
    Ticks sinceMulticast;
    Packet query;
    IPv4Address source;
    uint16_t port;
    Plan expected;
  } cases[] = {
      {"plain", seconds(1), plain, kNeighbour, 5353, Multicast},
      {"too soon", 512, plain, kNeighbour, 5353, Nothing},
      {"unicast bit", 512, wantsUnicast, kNeighbour, 5353, Unicast},
      {"unicast bit, other subnet", seconds(1), wantsUnicast, kStranger, 5353, Multicast},
      {"unicast bit, stale", seconds(30), wantsUnicast, kNeighbour, 5353, Multicast},
      {"known", seconds(1), Packet(plain).answer(text("a", 60)), kNeighbour, 5353, Nothing},
      {"half forgotten", seconds(1), Packet(plain).answer(text("a", 59)), kNeighbour, 5353,
       Multicast},
      {"legacy", seconds(1), plain, kNeighbour, 1234, Nothing},
      {"legacy, stale", seconds(30), plain, kNeighbour, 1234, Multicast},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckedRig rig;
    // Known to be unique, the record can answer without probes. Its publication starts the time
    // since the last multicast.
    const AuthRecord& rr = rig.publish(text("a"), RecordKindKnownUnique);
    rig.advance(c.sinceMulticast);
    rig.multicast(c.query, c.source, c.port);
    // answerOn says whether an answer is planned at all, so answerByUnicast means something only
    // when it is set.
    EXPECT_EQ(!isSet(rr.answerOn) ? Nothing : rr.answerByUnicast ? Unicast : Multicast, c.expected);
    EXPECT_EQ(rig.platform.sent.size(), c.port == 5353 ? 0u : 1u);
  }
}

TEST_F(Records, TruncatedQueryWaitsForTheRestOfItsKnownAnswers) {
  const AuthRecord& rr = publish(text("a"), RecordKindKnownUnique);
  advance(seconds(2));
  // The flag 0x0200 announces that more known answers follow, so the reply is put off by 409 to
  // 513 ticks to let them arrive.
  multicast(Packet(0, 0x0200).ask("t.local", DnsType::TXT).ask("t.local", DnsType::A));
  EXPECT_NEAR(m.SuppressSending - now(), 461, 52);
  // There is no A record under this name, and the unique owner of the name may say so.
  EXPECT_EQ(rr.negativeAnswerOn, kEthernet);

  // The same known answer from another host must not cancel ours, as it says nothing about what
  // the querier knows.
  multicast(Packet().answer(text("a")), IPv4Address{192, 168, 1, 31});
  EXPECT_EQ(rr.answerOn, kEthernet);
  multicast(Packet().answer(text("a")));
  EXPECT_FALSE(isSet(rr.answerOn));
}

TEST_F(Records, LegacyReplyHoldsOnlyWhatItsOwnQueryAsked) {
  publish(text("a"), RecordKindKnownUnique);
  publish({"u.local", DnsType::A, {1, 2, 3, 4}}, RecordKindKnownUnique);
  Packet broken = Packet().ask("t.local", DnsType::TXT).ask("u.local", DnsType::A);
  // The missing byte spoils the second question, after the first has already been matched. That
  // match must not turn up in the next reply.
  broken.bytes.pop_back();
  multicast(broken, kNeighbour, 1234);
  const Packet query = Packet(7).ask("v.local", DnsType::A).ask("u.local", DnsType::A);
  // A unicast query from outside our subnet gets no reply, while the same query from a neighbour
  // does.
  unicast(query, kStranger, 1234, 5353);
  EXPECT_THAT(platform.sent, IsEmpty());

  unicast(query, kNeighbour, 1234, 5353);
  // The reply has the id 7 and repeats just the question that it answers, so v.local is absent.
  // c00c points back to the name at offset 12, and the TTL is cut to 10 seconds.
  EXPECT_EQ(platform.sent.at(0).bytes,
            test::fromHex("0007 8400 0001 0001 0000 0000  0175 056c6f63616c 00 0001 0001"
                          "c00c 0001 0001 0000000a 0004 01020304"));
}

TEST(Query, LegacyReplyCarriesWhatIsAskedNextUnlessTheAnswerIsKnown) {
  CheckedRig rig(500, true);
  EXPECT_EQ(rig.publishService(Rig::printer()), StatusOk);
  // Records that are still probing may not be given out, so SRV and address are marked as verified
  // to appear as additionals.
  rig.service.ServiceSRVRecord.resrec.RecordType = RecordKindVerified;
  rig.platform.ethernet.AddressRecord.resrec.RecordType = RecordKindVerified;
  const Record pointer = {"_ipp._tcp.local", DnsType::PTR, wireName("Printer._ipp._tcp.local"),
                          4500};
  const Packet browse = Packet().ask(pointer.name, DnsType::PTR);
  rig.multicast(browse, kNeighbour, 1234);
  // The pointer is listed as known here, so the reply leaves it out together with its three
  // additionals. What remains is the address asked for in the second question.
  rig.multicast(Packet(browse).ask("host.local", DnsType::A).answer(pointer), kNeighbour, 1234);

  // The counts of questions, answers, authorities and additionals: SRV, TXT and A.
  const auto counts = [&](size_t reply) {
    return test::toHex(Bytes(rig.platform.sent.at(reply).bytes).subspan(4, 8));
  };
  EXPECT_EQ(counts(0), "0001000100000003");
  EXPECT_EQ(counts(1), "0001000100000000");
}

TEST_F(Records, LegacyReplyIsMarkedTruncatedAndHoldsWhatFits) {
  // The first two do not fit together into the 9000 bytes that a multicast DNS message may have.
  // The one that is too large is skipped, and the small one behind it still gets in, which makes
  // two answers.
  for (const size_t size : {5000, 5001, 1}) {
    publish({"t.local", DnsType::TXT, Buffer(size, 0)}, RecordKindShared);
  }
  multicast(Packet().ask("t.local", DnsType::TXT), kNeighbour, 1234);
  const MessageHeader reply = ReceivedMessage::from(platform.sent.at(0).bytes)->header;
  EXPECT_TRUE(reply.isTruncated());
  EXPECT_EQ(reply.answers, 2);
}

TEST_F(Services, ConflictIsReportedOnceAndTheRenamedServiceIsWhole) {
  std::array<AuthRecord, 1> subtypes;
  subtypes[0].namestorage = nameOf("_color");
  // Two strings make 256 + 201 = 457 bytes, so the rename is tried with data longer than a single
  // string can be.
  const Buffer txt = text(std::string(255, 'x')).data + text(std::string(200, 'y')).data;
  ServiceDescription description = printer();
  description.txt = txt;
  description.subtypes = subtypes;
  ASSERT_EQ(publishService(description), StatusOk);
  ExtraRecord extra;
  extra.record.resrec = {.rrtype = DnsType::Null, .dataLength = 3};
  ASSERT_EQ(mDNS_AddRecordToService(m, service, extra, {}, 77, false), StatusOk);

  // With a probe sent, the foreign SRV record counts as a conflict. It takes down the whole
  // service, extra and subtype included, though the owner hears of it once.
  service.ServiceSRVRecord.ProbeCount = 2;
  multicast(
      response().answer({"Printer._ipp._tcp.local", DnsType::SRV, serviceData(1, "x.local")}));
  EXPECT_THAT(statuses, ElementsAre(StatusNameConflict));
  EXPECT_EQ(m.RecordList, nullptr);

  // Without a new name given, the next free number is added to the old one.
  ASSERT_EQ(mDNS_RenameService(m, service, nullptr), StatusOk);
  const DomainName renamed = nameOf("Printer (2)._ipp._tcp.local");
  EXPECT_TRUE(DomainNamesEqual(subtypes[0].resrec.name, nameOf("_color._sub._ipp._tcp.local")));
  EXPECT_TRUE(DomainNamesEqual(*targetOf(subtypes[0].resrec), renamed));
  EXPECT_TRUE(DomainNamesEqual(extra.record.resrec.name, renamed));
  EXPECT_EQ(extra.record.resrec.dataLength, 3);
  EXPECT_EQ(test::toHex(service.ServiceTXTRecord.resrec.data()), test::toHex(txt));

  // The goodbye owed keeps the pointer in the list, so the second call below meets a service that
  // is still leaving and is accepted too.
  service.ServicePTRRecord.needsGoodbye = true;
  EXPECT_EQ(mDNS_DeregisterService_drt(m, service, DeregistrationMode::Normal), StatusOk);
  EXPECT_EQ(mDNS_DeregisterService_drt(m, service, DeregistrationMode::Normal), StatusOk);
  // Dropping the last record frees the service, which is reported once. It also takes the local
  // extra and subtypes off the lists before they go out of scope.
  locked([&] { DiscardDeregistrations(m); });
  EXPECT_THAT(statuses, ElementsAre(StatusNameConflict, StatusMemoryFree));
  EXPECT_EQ(mDNS_DeregisterService_drt(m, service, DeregistrationMode::Normal), StatusBadReference);
}

TEST_F(Services, LeaveNothingBehindButTheRecordOfAnAbsentOne) {
  // The length promises five bytes and one follows. The failure must also take back whatever was
  // registered before it was noticed.
  const Buffer malformed = {5, 'x'};
  ServiceDescription description = printer();
  description.txt = malformed;
  EXPECT_EQ(publishService(description), StatusInvalid);
  EXPECT_EQ(m.RecordList, nullptr);

  // Port 0 says that there is no such service. Only the SRV record is registered to hold the name,
  // and the malformed text is still in the description but does no harm.
  description.port = 0;
  EXPECT_EQ(publishService(description), StatusOk);
  EXPECT_EQ(m.RecordList, &service.ServiceSRVRecord);
  EXPECT_EQ(m.RecordList->next, nullptr);
  EXPECT_EQ(mDNS_DeregisterService_drt(m, service, DeregistrationMode::Normal), StatusOk);
  // Neither the failed attempt nor the unprobed SRV record has reported anything, so the release
  // is the first report.
  EXPECT_THAT(statuses, ElementsAre(StatusMemoryFree));
}

}  // namespace

}  // namespace mdns
