// All that the responder knows. Nothing here is guarded against other threads: the caller lets one
// in at a time.
#pragma once

#include <array>
#include <cstdint>
#include <list>

#include "mdns/core/auth_record.h"
#include "mdns/core/auth_table.h"
#include "mdns/core/cache.h"
#include "mdns/core/interfaces.h"
#include "mdns/core/platform_support.h"
#include "mdns/core/question.h"
#include "mdns/core/services.h"
#include "mdns/list.h"
#include "mdns/unicast/credentials.h"
#include "mdns/unicast/nat.h"
#include "mdns/unicast/servers.h"
#include "mdns/wire/message.h"

namespace mdns {

struct DynamicHostName;

using CoreCallback = void (*)(mDNS&, Status);

// For this long after joining a link, the host says that it is awake.
constexpr Ticks kOwnerAnnouncementTime = seconds(60);

// In PlatformQuirks: the system answers for the IPv6 addresses of proxied hosts by itself.
constexpr uint32_t kQuirkLimitedIPv6 = 1;

enum class SleepState : uint8_t { Awake, Transferring, Asleep };
enum class ProxyServiceState : uint8_t { Off, Registered, Deregistering, Suspended };

struct mDNS {
  PlatformSupport* Platform = nullptr;
  uint32_t PlatformQuirks = 0;
  bool UnicastOn5353 = false;
  bool AdvertiseAddresses = false;
  bool DivertAdvertisements = false;  // multicast records are kept on the host instead
  Status PlatformStatus = StatusWaiting;
  uint16_t UnicastPortV4 = 0;
  uint16_t UnicastPortV6 = 0;
  HardwareAddress PrimaryHardwareAddress{};
  CoreCallback StatusCallback = nullptr;
  void* StatusContext = nullptr;

  // The depth of the lock, and of callbacks inside it.
  uint32_t mDNS_busy = 0;
  uint32_t mDNS_reentrancy = 0;
  bool CacheListBusy = false;

  Ticks TimeCorrection = 0;
  Time timenow;  // set only while the lock is held
  Time LastTimeNow;
  Time NextEventTime;
  Time ExitDeadline;
  Time SuppressSending;
  Time NextCacheSweep;
  Time NextScheduledQuery;
  Time NextScheduledProbe;
  Time NextResponseTime;
  Time NextNATTime;
  Time NextProxyPurgeTime;
  Time NextQuestionStopTime;
  Time NextUnicastTime;
  Time NextTargetUpdate;
  uint32_t QueryJitter = 0;
  uint32_t ReconfirmJitter = 0;
  uint32_t PacketCounter = 0;

  SleepState SleepPhase = SleepState::Awake;
  uint8_t WakeEpoch = 0;
  bool WakeOnLANEnabled = false;
  bool ProxyRegistrationSent = false;
  bool SleepNeedsWakeOnLAN = false;
  Time AnnounceOwner;
  Time SleepDelayUntil;
  Time SleepDeadline;
  Time NextProxyRetryTime;

  // Each "New" list is the tail of the list before it that has not had its first answering. Those
  // and the cursors are moved past a question or record that is removed.
  Question* QuestionList = nullptr;
  Question* NewQuestionList = nullptr;
  Question* LocalQuestionList = nullptr;
  Question* NewLocalQuestionList = nullptr;
  Question* CurrentQuestion = nullptr;
  Question* RestartQuestion = nullptr;

  AuthRecord* RecordList = nullptr;
  AuthRecord* NewLocalRecordList = nullptr;
  AuthRecord* DuplicateList = nullptr;  // each waits to take over from its twin
  AuthRecord* CurrentRecord = nullptr;
  LocalRecordTable AuthTable;
  bool LocalRecordsPending = false;
  bool LocalRemovalsPending = false;
  Time LastProbeFailure;
  uint32_t ProbeFailureCount = 0;
  Time SuppressProbes;

  uint32_t rrcache_size = 0;
  uint32_t rrcache_totalused = 0;
  uint32_t rrcache_active = 0;
  uint32_t rrcache_reportlevel = 10;
  CacheEntity* rrcache_freelist = nullptr;
  std::array<CacheGroup*, kHashSlots> rrcache_slots{};
  std::array<Time, kHashSlots> rrcache_slotcheck;

  NetworkInterfaceInfo* InterfaceList = nullptr;
  DomainLabel DisplayLabel;
  DomainLabel HostNameLabel;
  DomainName MulticastHostname;
  std::array<uint8_t, 256> HardwareInfo{};  // each a length byte and a text
  std::array<uint8_t, 256> SoftwareInfo{};
  AuthRecord DeviceInfoRecord;

  std::list<DNSServer> ServerList;
  std::list<MulticastResolver> ResolverList;
  std::list<CredentialEntry> CredentialList;
  bool StartDomainQueries = false;

  IpAddress RouterAddress;
  IpAddress AdvertisedAddrV4;
  IpAddress AdvertisedAddrV6;
  std::array<IPv6Address, 2> tunnelAddresses{};
  Question ReverseQuestion;
  DomainName StaticName;  // what the primary IPv4 address maps back to
  DomainName DynamicFQDN;
  DynamicHostName* HostNameList = nullptr;

  NATTraversalInfo LLQNAT;  // for the events of all long-lived queries
  NATTraversalInfo* NATList = nullptr;
  NATTraversalInfo* CurrentNAT = nullptr;
  Ticks AddrRetryInterval = 0;
  Time retryGetAddr;
  IPv4Address ExternalAddr{};
  UDPSocket* NATMulticastSocket = nullptr;
  UDPSocket* routerDiscoverySocket = nullptr;
  uint32_t LastNATUptime = 0;
  Time LastNATReplyTime;
  uint16_t LastNATResult = 0;

  // The host as a sleep proxy for others.
  uint8_t ProxyType = 0;
  uint8_t ProxyPortability = 0;
  uint8_t ProxyMarginalPower = 0;
  uint8_t ProxyTotalPower = 0;
  ProxyServiceState ProxyState = ProxyServiceState::Off;
  InterfaceId ProxyListChanged = InterfaceId::Any;
  UDPSocket* SPSSocket = nullptr;
  ServiceRecordSet ProxyServiceRecords;
  QuestionCallback ProxyBrowseCallback = nullptr;
  uint32_t ProxyRecordCount = 0;

  std::array<uint8_t, kMaxMessageSize> InMessage{};  // for whoever reads the sockets
  DNSMessage OutMessage;
  LargeCacheRecord rec;  // free while it is unregistered
};

// Visits the cached records that have come on one interface, or by unicast DNS for Any.
void forEachCached(const mDNS& m, InterfaceId id, auto visit) {
  for (CacheGroup* slot : m.rrcache_slots) {
    for (CacheGroup& group : each(slot)) {
      for (CacheRecord& cr : each(group.members)) {
        if (cr.resrec.InterfaceID == id) visit(cr);
      }
    }
  }
}

}  // namespace mdns
