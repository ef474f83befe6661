// A registered record is one that the host answers for. Its caller owns it, and leaves it alone
// from its registration until its callback is told StatusMemoryFree or StatusNameConflict.
#pragma once

#include <cstdint>
#include <optional>

#include "mdns/status.h"
#include "mdns/ticks.h"
#include "mdns/unicast/nat.h"
#include "mdns/wire/options.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

struct mDNS;
struct AuthRecord;
struct tcpInfo;
struct ZoneLookup;

constexpr uint8_t kProbeCount = 3;
constexpr uint8_t kAnnounceCount = 8;
constexpr size_t kStandardDataSize = 264;

// May call the operations that take the lock.
using RecordCallback = void (*)(mDNS&, AuthRecord&, Status);

// Gives back the store that new data has replaced.
using UpdateCallback = void (*)(mDNS&, AuthRecord&, DataStore oldStore, uint16_t oldLength);

enum AuthRecordScope {
  AuthRecordAny,
  AuthRecordAnyWithPeers,
  AuthRecordLocalOnly,
  AuthRecordPeerToPeer,
};

enum TargetMode : uint8_t {
  Target_Manual,
  Target_AutoHost,           // follows the host name
  Target_AutoHostAndNATMAP,  // and asks for a mapping of its port
};

// A record in a unicast zone:
//
//   None -> Pending -> Registered -> DeregPending -> Unregistered
//              |  ^        ^ v
//              v  |      Refreshing, Updating
//   NoTarget, AwaitingMapping (services only)
enum RegistrationState {
  regState_None,
  regState_Pending,
  regState_Registered,
  regState_DeregPending,
  regState_Unregistered,
  regState_Refreshing,
  regState_AwaitingMapping,
  regState_Updating,
  regState_NoTarget,
  regState_MappingFailed,
};

// How a record is to answer the query that is being processed.
enum class AnswerTo : uint8_t { Nobody, Legacy, Unicast, Multicast };

struct SizedStore {
  explicit operator bool() const { return store.data() != nullptr; }

  DataStore store;
  uint16_t length = 0;
};

// What the owner may set between the set-up and the registration.
struct RecordSettings {
  AuthRecordScope scope = AuthRecordAny;
  RecordCallback callback = nullptr;
  void* context = nullptr;
  std::array<AuthRecord*, 2> additionals{};  // go into every response that carries this record
  AuthRecord* DependentOn = nullptr;         // whose probing covers this record too
  AuthRecord* setHead = nullptr;             // records of one set do not conflict
  TargetMode targetMode = Target_Manual;
  bool allowRemoteQuery = false;
  bool forceMulticast = false;

  // Of a record that is held for a sleeping host.
  OwnerData owner;
  IpAddress proxiedAddress;
  Time timeReceived;
  Time expiry;
};

// What has been sent and what is due. A duplicate inherits this when it takes over.
struct RecordSchedule {
  uint8_t ProbeCount = 0;
  uint8_t announceCount = 0;  // or goodbyes
  bool needsGoodbye = false;
  bool answeredLocalQuestion = false;
  InterfaceId answerOn = InterfaceId::Any;
  InterfaceId additionalOn = InterfaceId::Any;
  bool answerByUnicast = false;
  IPv4Address requesterV4{};  // all ones for more than one
  IPv6Address requesterV6{};
  Ticks interval = 0;  // of probes, announcements or unicast updates
  Time lastSendTime;
  Time lastMulticastTime;
  InterfaceId lastMulticastOn = InterfaceId::Any;
  bool inPrivateZone = false;
  RegistrationState state = regState_None;
};

// What the registration starts afresh.
struct RecordProgress : RecordSchedule {
  bool acknowledged = false;
  InterfaceId negativeAnswerOn = InterfaceId::Any;

  bool inResponseList = false;
  AnswerTo answerTo = AnswerTo::Nobody;
  size_t legacyQuestionEnd = 0;
  AuthRecord* additionalTo = nullptr;

  SizedStore newData;
  UpdateCallback updateCallback = nullptr;

  bool useLease = false;
  Time leaseExpiry;
  uint16_t updateId = 0;
  std::optional<NameView> zone;
  ZoneLookup* nta = nullptr;
  tcpInfo* tcp = nullptr;
  SizedStore formerData;
  SizedStore dataInFlight;
  SizedStore queuedData;
};

// What lasts when a record in a unicast zone is registered again.
struct ZoneHistory {
  NATTraversalInfo mapping;
  bool targetChanged = false;
  bool neverMerge = false;
  uint8_t refreshCount = 0;
  Status lastUpdateError = StatusOk;
};

struct AuthRecord : RecordSettings, RecordProgress, ZoneHistory {
  RecordKind kind() const { return resrec.RecordType; }
  bool isProxied() const { return owner.isSet(); }
  bool isLocalOnly() const { return scope == AuthRecordLocalOnly || scope == AuthRecordPeerToPeer; }
  bool isUnicast() const {
    return !isSet(resrec.InterfaceID) && !forceMulticast && !IsLocalDomainName(resrec.name);
  }
  Time dueTime() const { return lastSendTime + interval; }

  // Whether it, and all that it needs, is done with probing and not being withdrawn.
  bool isValidAnswer() const;

  // Such a record answers for its name in the network's stead.
  bool isLocalAddress() const;

  AuthRecord* next = nullptr;
  ResourceRecord resrec;
  DomainName namestorage;
  Storage<kStandardDataSize> rdatastorage;
};

// An empty store means the record's own, and a TTL of 0 the type's usual one. The name, the data
// and its length stay as they are. An interface that does not go with the scope changes nothing.
void mDNS_SetupResourceRecord(AuthRecord& rr, DataStore store, InterfaceId id, DnsType type,
                              uint32_t ttl, RecordKind kind, AuthRecordScope scope,
                              RecordCallback callback, void* context);

// Whether one of the two can stand in for the other.
bool areLocalDuplicates(const AuthRecord& a, const AuthRecord& b);

// The record in the list from `first` on that the new one duplicates. Those that are being
// withdrawn do not count, and are spared their goodbyes.
AuthRecord* findDuplicated(AuthRecord* first, const AuthRecord& rr);

}  // namespace mdns
