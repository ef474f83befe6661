// A responder on a platform and a clock of the test's own. It stands in for the receive loop and
// the periodic step as far as tests need them. Its time starts just before the wrap.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "mdns/core/lock.h"
#include "mdns/packet.h"
#include "mdns/responder.h"
#include "mdns/unicast/tcp.h"
#include "support/test_clock.h"

namespace mdns {

using Lines = std::vector<std::string>;

constexpr auto kEthernet = InterfaceId(1);
constexpr IPv4Address kHostAddress = {192, 168, 1, 20};
constexpr IPv4Address kNeighbour = {192, 168, 1, 30};
constexpr IPv4Address kNameServer = {198, 51, 100, 53};
constexpr IPv4Address kStranger = {203, 0, 113, 66};
constexpr uint16_t kQuestionPort = 40000;
constexpr uint16_t kProxyPort = 41000;

struct Datagram {
  Buffer bytes;
  IpAddress destination;
  uint16_t port = 0;
};

struct FakeConnection : TCPSocket {
  tcpInfo* info = nullptr;  // null once the responder has closed it
  Buffer written;
  Buffer toBeRead;
  bool isClosedByPeer = false;
};

struct FakePlatform : PlatformSupport {
  Status mDNSPlatformInit(mDNS& m) override;
  void mDNSPlatformClose(mDNS& m) override;
  Status mDNSPlatformSendUDP(Bytes datagram, InterfaceId, UDPSocket*, const IpAddress& destination,
                             uint16_t port) override;
  IpAddress mDNSPlatformSourceAddrForDest(const IpAddress&) override { return kHostAddress; }
  UDPSocket* mDNSPlatformOpenUDP(uint16_t) override { return &proxySocket; }
  TCPSocket* mDNSPlatformOpenTCP(bool useTls, uint16_t& sourcePort) override;
  Status mDNSPlatformConnectTCP(TCPSocket& socket, const IpAddress&, uint16_t, NameView,
                                InterfaceId, TCPCallback, tcpInfo& info) override;
  int mDNSPlatformTCPRead(TCPSocket& socket, std::span<uint8_t> room, bool& closed) override;
  int mDNSPlatformTCPWrite(TCPSocket& socket, Bytes bytes) override;
  void mDNSPlatformCloseTCP(TCPSocket& socket) override;
  void mDNSPlatformSendFrame(Bytes frame, InterfaceId) override;
  void mDNSPlatformAllowSleep(bool, const std::string& reason) override { sleepVeto = reason; }
  void mDNSPlatformReadDNSConfig(mDNS& m, bool wantServers, bool wantSearchDomains,
                                 DomainName*) override;

  NetworkInterfaceInfo ethernet;
  UDPSocket proxySocket{kProxyPort};
  std::vector<DNSServer> servers;
  Lines searchDomains;
  Status connectResult = StatusConnectionPending;
  bool writesFail = false;

  std::vector<Datagram> sent;
  std::vector<Buffer> frames;
  std::list<FakeConnection> connections;
  std::string sleepVeto;
};

// The key of RFC 2104, for a key name and a domain.
void setKey(CredentialEntry& entry, std::string_view domain, std::string_view keyName,
            std::string_view secret);

class Rig {
 public:
  explicit Rig(size_t cacheEntries = 500, bool advertise = false);
  ~Rig();

  Time now() const;
  void advance(Ticks ticks);

  auto locked(auto action) {
    const ResponderLock lock(m, "test");
    return action();
  }

  // Its events go to `events` as "+", "-" or "~" (uncached) and the record's data, or "none".
  Question& ask(std::string_view name, DnsType type,
                const std::function<void(Question&)>& adjust = {});

  // What the first answering and the first query would have done to all questions.
  void settleQuestions();

  // Set up but not registered. What it is told goes to `statuses`.
  AuthRecord& makeRecord(const Record& record, RecordKind kind, InterfaceId id = InterfaceId::Any);
  AuthRecord& publish(const Record& record, RecordKind kind, InterfaceId id = InterfaceId::Any);

  // "Printer._ipp._tcp" at port 631.
  static ServiceDescription printer(std::string_view domain = "local");
  Status publishService(const ServiceDescription& description);

  void useServers(std::vector<DNSServer> servers = {{.address = kNameServer}});
  void becomeSleepProxy();

  void multicast(const Packet& packet, const IpAddress& source = kNeighbour,
                 uint16_t port = kMulticastDnsPort);
  void unicast(const Packet& packet, const IpAddress& source = kNameServer,
               uint16_t port = kUnicastDnsPort, uint16_t toPort = kQuestionPort);

  // The server's reply to the question, without records yet.
  static Packet replyTo(const Question& q, uint16_t moreFlags = 0);

  std::vector<CacheRecord*> cached(std::string_view name) const;
  bool hasLogged(std::string_view text) const;
  Lines inconsistencies() const;

  // Ends everything, goodbyes too. May be repeated.
  void shutDown();

  test::TestClock clock;
  FakePlatform platform;
  std::vector<CacheEntity> cache;
  std::list<AuthRecord> records;
  std::list<Question> questions;
  ServiceRecordSet service;
  const std::unique_ptr<mDNS> state = std::make_unique<mDNS>();
  mDNS& m = *state;

  Lines events;
  std::vector<Status> statuses;
  Lines log;

 private:
  int64_t wallTicks_ = 0;
  UDPSocket questionSocket_{kQuestionPort};
  bool isRunning_ = true;
};

}  // namespace mdns
