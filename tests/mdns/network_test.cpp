// The responder on real sockets, in a network of its own, with other programs as its peers.
#include "mdns/checked_rig.h"
#include "mdns/core/message_io.h"
#include "mdns/core/proxy_service.h"
#include "mdns/core/questions.h"
#include "mdns/core/receive.h"
#include "mdns/wire/message_writer.h"
#include "support/child_process.h"
#include "support/network_namespace.h"
#include "support/temp_folder.h"
#include "support/wait.h"

namespace mdns {
namespace {

using ::testing::HasSubstr;

constexpr IPv4Address kLoopback = {127, 0, 0, 1};
constexpr const char* kSecret = "0123456789abcdef";

// If named's reply never completes, the loop over it ends here and the assertion behind it reports
// the open connection.
constexpr int kMostReplyReads = 1000;

// The peers wait for us as long as we wait for them: dig is given +time=30, and peer.py its own
// limit of 30 s.
static_assert(test::kLongestWait == std::chrono::seconds(30));

// This returns once the peer has ended, so it suits tasks that need nothing from us meanwhile. A
// peer that talks to the responder is started as a ChildProcess instead.
test::Outcome runPeer(const char* task, const std::string& input = "") {
  return test::run({"/usr/bin/python3", PEER, task}, input);
}

// With TCP, and with the group socket as the sleep proxy's.
struct FullPlatform : PlatformSupport {
  // The port asked for is ignored: the socket handed out is the same in each call and is owned by
  // this object.
  UDPSocket* mDNSPlatformOpenUDP(uint16_t) override { return &proxySocket; }
  // There is one stream and one handle for it, so a test can have a single TCP connection open at
  // a time.
  TCPSocket* mDNSPlatformOpenTCP(bool, uint16_t&) override {
    return stream.open(platform::Family::IPv4, platform::Transport::Tcp).ok() ? &handle : nullptr;
  }
  // The connection is reported as made on return and the callback is dropped. Nothing here
  // announces incoming data either, so a test must call tcpCallback itself.
  Status mDNSPlatformConnectTCP(TCPSocket&, const IpAddress& address, uint16_t port, NameView,
                                InterfaceId, TCPCallback, tcpInfo&) override {
    return stream.connect({.address = address.bytes, .port = port}).ok() ? StatusConnected
                                                                         : StatusUnknown;
  }
  // A successful read of zero bytes means that the peer has closed its side. After a failed read,
  // closed keeps the value it had.
  int mDNSPlatformTCPRead(TCPSocket&, std::span<uint8_t> room, bool& closed) override {
    size_t count = 0;
    if (!stream.receive(room, count).ok()) return -1;
    closed = count == 0;
    return int(count);
  }
  // The count may be smaller than the bytes given, and the caller has to look at it.
  int mDNSPlatformTCPWrite(TCPSocket&, Bytes bytes) override {
    size_t count = 0;
    return stream.send(bytes, count).ok() ? int(count) : -1;
  }
  void mDNSPlatformCloseTCP(TCPSocket&) override { stream.close(); }

  UDPSocket proxySocket{kMulticastDnsPort};
  TCPSocket handle;
  platform::Socket stream;
};

// The order of the members matters: the namespace is entered before the platform can open a socket
// and is left after the rest is gone, and m refers to what state already holds. The constructor's
// body starts the responder when all of them exist.
struct Peers : ::testing::Test {
  Peers() { EXPECT_EQ(mDNS_Init(m, system, cache, true, nullptr, nullptr), StatusOk); }
  ~Peers() {
    mDNS_StartExit(m);
    {
      // Nobody sends the goodbyes still owed here, so the records waiting for them are dropped
      // under the lock. The inner scope gives the lock back before the final exit.
      const ResponderLock lock(m, "test");
      DiscardDeregistrations(m);
    }
    mDNS_FinalExit(m);
  }

  // Does the work of an event loop for a single datagram: waits, reads it into the responder's own
  // buffer and passes it to the core with its sender. The destination is given as loopback, where
  // the peers send. A failed ASSERT leaves this helper but not the test that called it.
  void receiveOne(platform::Socket& socket, InterfaceId id) {
    ASSERT_TRUE(test::awaitReadable(socket, "a message from the peer"));
    size_t size = 0;
    platform::Endpoint from, local;
    ASSERT_TRUE(socket.receiveFrom(m.InMessage, size, from).ok() &&
                socket.localEndpoint(local).ok());
    mDNSCoreReceive(
        m, Bytes(m.InMessage).first(size),
        {Transport::Udp, IpAddress(from.address).v4(), from.port, kLoopback, local.port, id});
  }

  void serveOne() {
    PlatformInterface& loopback = system.interfaces.front();
    receiveOne(loopback.GroupSocket, loopback.Core.InterfaceID);
  }

  test::NetworkNamespace network;
  FullPlatform system;
  std::vector<CacheEntity> cache = std::vector<CacheEntity>(500);
  ServiceRecordSet service;
  const std::unique_ptr<mDNS> state = std::make_unique<mDNS>();
  mDNS& m = *state;
};

TEST_F(Peers, DigGetsAServiceWithItsAdditionals) {
  const Buffer txt = test::bytesOf("\x05rp=lp");
  ServiceDescription printer = Rig::printer();
  printer.host = m.MulticastHostname;
  printer.txt = txt;
  // Known to be unique, the service's records need no probes, which would take time that this test
  // does not let pass.
  printer.isKnownUnique = true;
  ASSERT_EQ(mDNS_RegisterService(m, service, printer, nullptr, nullptr), StatusOk);
  // The address record would still be probing and could not be given out, so it is marked as
  // verified by hand. It is the third additional next to SRV and TXT.
  m.InterfaceList->AddressRecord.resrec.RecordType = RecordKindVerified;

  test::ChildProcess dig(
      {"dig", "-r", "@127.0.0.1", "-p", "5353", "+time=30", "+tries=1", "_ipp._tcp.local", "PTR"});
  serveOne();
  ASSERT_EQ(dig.wait(), 0) << dig.output();
  // dig does not send from port 5353, so it gets a plain DNS reply: the question is repeated, and
  // the TTL is cut to 10 seconds.
  for (const char* line : {"flags: qr aa; QUERY: 1, ANSWER: 1, AUTHORITY: 0, ADDITIONAL: 3",
                           "10\\s+IN\\s+PTR\\s+Printer._ipp._tcp.local.", "SRV\\s+0 0 631 ",
                           "TXT\\s+\"rp=lp\"", "A\\s+127.0.0.1"}) {
    EXPECT_THAT(dig.output(), ::testing::ContainsRegex(line));
  }
}

// The peer's message makes a round trip: its hex output is parsed, each record is written anew by
// our writer, and the peer compares the result with what it had written.
TEST_F(Peers, DnspythonReadsBackEveryTypeThatItHasWritten) {
  const test::Outcome written = runPeer("write");
  ASSERT_EQ(written.status, 0) << written.output;
  const Buffer bytes = test::fromHex(written.output);
  const ReceivedMessage message = *ReceivedMessage::from(bytes);

  DNSMessage& copy = m.OutMessage;
  InitDNSMessageHeader(copy, message.header.id, message.header.flags);
  // A record that is taken for a negative one or does not fit any more counts as a failure, so
  // none can go missing unnoticed.
  const auto copySection = [&](Section section, uint16_t& count) {
    return readSection(m, message, section, kEthernet, [&](const ResourceRecord& rr) {
      return !rr.isNegative() && PutResourceRecordTTLWithLimit(copy, count, rr, rr.ttl);
    });
  };
  // The writer appends, so the answers must be complete before the first additional.
  ASSERT_TRUE(copySection(Section::Answers, copy.header.answers) &&
              copySection(Section::Additionals, copy.header.additionals));
  const test::Outcome compared = runPeer("compare", test::toHex(copy.wire()));
  EXPECT_EQ(compared.status, 0) << compared.output;
}

TEST_F(Peers, DnspythonVerifiesOurSignature) {
  CredentialEntry key;
  // The name is in mixed case on purpose of the check: the signature covers the key's name in
  // lower case, and both sides must agree on that.
  setKey(key, "example", "Key.Test", kSecret);
  test::ChildProcess peer({"/usr/bin/python3", PEER, "verify"});
  // A datagram sent before the peer has its socket would be lost, and the peer would wait in vain.
  ASSERT_TRUE(peer.waitForOutput("listening")) << peer.output();
  InitDNSMessageHeader(m.OutMessage, 7, kFlagRecursionDesired);
  putQuestion(m.OutMessage, nameOf("www.Test"), DnsType::A, kClassInternet);
  EXPECT_EQ(mDNSSendDNSMessage(m, m.OutMessage, {kLoopback, 53}, &key), StatusOk);
  EXPECT_EQ(peer.wait(), 0) << peer.output();
}

TEST_F(Peers, DnspythonGetsItsLeaseFromTheSleepProxy) {
  {
    // The function with _internal in its name is called with the lock held. The scope ends before
    // serveOne, which enters the core from outside.
    const ResponderLock lock(m, "test");
    mDNSCoreBeSleepProxyServer_internal(m, 10, 10, 10, 10);
  }
  test::ChildProcess peer({"/usr/bin/python3", PEER, "sleep"});
  serveOne();
  EXPECT_EQ(peer.wait(), 0);
  // 86400 seconds are one day. Both checks run after the peer has ended, when its two records have
  // been taken over.
  EXPECT_THAT(peer.output(), HasSubstr("lease 86400"));
  EXPECT_EQ(m.ProxyRecordCount, 2u);
}

// Each text repeats a letter of its own, as equal records would merge into one: 20 texts run from
// a to t. Together they have 2000 characters, far more than the 512 bytes of a plain DNS reply
// over UDP, which forces the truncation.
void writeNameServerFiles(const test::TempFolder& folder, int texts) {
  std::string zone = "$TTL 60\n@ SOA ns root 1 60 60 60 60\n@ NS ns\nns A 127.0.0.1\n";
  for (int i = 0; i < texts; ++i) zone += "big TXT " + std::string(100, char('a' + i)) + "\n";
  test::writeFile(folder / "zone", zone);
  // The zone answers only queries signed with the key, so an answer also proves that named
  // accepted our signature. The relative name of the zone file is looked up in the given
  // directory.
  test::writeFile(folder / "named.conf", "options { directory \"" + folder.path().string() + R"(";
      pid-file none; session-keyfile none; recursion no; dnssec-validation no;
      listen-on { 127.0.0.1; }; listen-on-v6 { none; }; };
    controls { };
    key key.test { algorithm hmac-md5; secret "MDLvPcS7Lhv6ZTFgE7GzHw=="; };
    zone example { type primary; file "zone"; allow-query { key key.test; }; };)");
}

TEST_F(Peers, TruncatedAnswerOfNamedIsFetchedOverTcpWithOurKey) {
  constexpr uint32_t kTexts = 20;
  const test::TempFolder folder;
  writeNameServerFiles(folder, kTexts);
  test::ChildProcess named({"named", "-g", "-4", "-n", "1", "-c", folder / "named.conf"});
  ASSERT_TRUE(named.waitForOutput(" running\n")) << named.output();

  m.ServerList.push_back({.address = kLoopback});
  setKey(m.CredentialList.emplace_back(), "example", "key.test", kSecret);
  Question q;
  q.request() = {.qname = nameOf("big.example"), .qtype = DnsType::TXT};
  ASSERT_EQ(mDNS_StartQuery(m, q), StatusOk);
  // The test sends the query itself, so the question must not wait as a new one any longer.
  m.NewQuestionList = nullptr;

  // The reply is matched to the question by this id, so it has to be the question's own.
  InitDNSMessageHeader(m.OutMessage, q.targetQueryId, 0);
  putQuestion(m.OutMessage, q.qname, q.qtype, q.qclass);
  EXPECT_EQ(mDNSSendDNSMessage(m, m.OutMessage, {kLoopback, 53}, q.credentials), StatusOk);
  // This is the truncated reply over UDP, and it makes the core open the TCP connection.
  receiveOne(system.UnicastSocket, InterfaceId::Any);
  EXPECT_NE(q.tcp, nullptr);
  // One read may bring just a part of the reply. The core clears q.tcp when it is done with the
  // connection, which ends the loop.
  for (int reads = 0; q.tcp && reads < kMostReplyReads; ++reads) {
    ASSERT_TRUE(test::awaitReadable(system.stream, "more of named's reply"));
    tcpCallback(system.handle, *q.tcp, false, StatusOk);
  }
  ASSERT_EQ(q.tcp, nullptr) << "the connection outlived the reply";
  EXPECT_EQ(q.CurrentAnswers, kTexts);
  // q is a local variable and must leave the responder's list before it goes out of scope, ahead
  // of the fixture's exit.
  EXPECT_EQ(mDNS_StopQuery(m, q), StatusOk);
}

}  // namespace

}  // namespace mdns
