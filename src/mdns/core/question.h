// A question is a standing request for the records of one name, type and class. Its caller owns it
// and keeps it alive until it is stopped.
#pragma once

#include <array>
#include <cstdint>

#include "mdns/ticks.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

struct mDNS;
struct CredentialEntry;
struct Question;
struct tcpInfo;
struct UDPSocket;
struct ZoneLookup;

constexpr Ticks kDormant = 0;
// The interval of a question in no list. Its start puts it into one with another interval, and its
// stop takes it out with this one.
constexpr Ticks kNotActive = -1;
constexpr Ticks kInitialQueryInterval = (TicksPerSecond + 2) / 3;
constexpr Ticks kLongestQueryInterval = seconds(3600);

enum class AnswerEvent {
  Remove,
  Add,
  AddUncached,  // no removal will follow
};

// The record lasts for the call only, and is null only when a browse for sleep proxies ends. The
// callback may call the operations that take the lock, and may stop any question.
using QuestionCallback = void (*)(mDNS&, Question&, const ResourceRecord*, AnswerEvent);

//   InitialRequest -> SecondaryRequest -> Established, where it is refreshed
//   any failure -> Polling -> InitialRequest, after an answer, if events can reach the host
enum LLQState {
  LLQ_HandedOver,  // to a duplicate, while this question is being stopped
  LLQ_InitialRequest,
  LLQ_SecondaryRequest,
  LLQ_Established,
  LLQ_Polling,
};

// What the caller sets before the start.
struct QuestionRequest {
  InterfaceId InterfaceID = InterfaceId::Any;
  IpAddress Target;  // the one server to ask, if it is set
  uint16_t targetPort = 0;
  DomainName qname;
  DnsType qtype{};
  uint16_t qclass = kClassInternet;
  bool longLived = false;
  bool expectUnique = false;
  bool forceMulticast = false;
  bool returnIntermediates = false;  // CNAMEs and negative answers are delivered too
  bool SuppressUnusable = false;
  bool timesOut = false;
  bool wakeOnResolve = false;
  QuestionCallback callback = nullptr;
  void* context = nullptr;
};

// How far the querying has come. A duplicate inherits this when the question it leans on stops.
struct QueryProgress {
  Time lastQueryTime;
  Ticks ThisQInterval = kNotActive;
  Time unicastReplyRequested;
  uint32_t lastAnswerPacket = 0;
  uint32_t recentAnswerPackets = 0;
  uint32_t UnicastRequests = 0;
  Time lastTransmitTime;
  uint32_t cnameReferrals = 0;

  uint16_t targetQueryId = 0;  // zero for a multicast question
  UDPSocket* localSocket = nullptr;
  DNSServer* server = nullptr;
  uint64_t validServers = 0;  // those that are still to be tried, by their place in the list
  uint16_t silentServers = 0;
  uint16_t serverRounds = 0;  // how often all valid servers have been tried
  uint8_t unansweredQueries = 0;

  ZoneLookup* nta = nullptr;
  IpAddress llqServer;
  uint16_t llqServerPort = 0;
  LLQState llqState = LLQ_InitialRequest;
  uint32_t requestedLease = 0;  // seconds
  Time leaseExpiry;
  uint16_t tries = 0;
  uint64_t llqId = 0;
};

// When another host was last heard to ask the same.
struct DuplicateQuery {
  Time time;
  InterfaceId InterfaceID = InterfaceId::Any;
  AddressType type = AddressType::None;
};

using DuplicateQueries = std::array<DuplicateQuery, 8>;

// What the start sets.
struct QuestionState : QueryProgress {
  Question* next = nullptr;
  uint32_t nameHash = 0;
  Time answerDelay;  // while records that are about to expire may still be refreshed
  uint32_t CurrentAnswers = 0;
  uint32_t largeAnswers = 0;
  uint32_t uniqueAnswers = 0;
  InterfaceId FlapInterface1 = InterfaceId::Any;  // the last two that have vanished
  InterfaceId FlapInterface2 = InterfaceId::Any;
  CredentialEntry* credentials = nullptr;
  Question* duplicateOf = nullptr;  // the earlier, identical question that does the querying
  DuplicateQueries duplicateQueries;
  bool SuppressQuery = false;
  bool deliverAddEvents = false;  // its new server's cached answers are still to be delivered
  uint8_t LOAddressAnswers = 0;   // from local-only address records
  uint8_t wakeUpsLeft = 0;
  Time stopTime;
  tcpInfo* tcp = nullptr;
  uint16_t tcpSourcePort = 0;
};

struct Question : QuestionRequest, QuestionState {
  QuestionRequest& request() { return *this; }

  bool isActive() const { return ThisQInterval > 0 && !duplicateOf; }
  bool isUnicast() const { return targetQueryId != 0; }
  bool isLongLivedUnicast() const { return isUnicast() && longLived; }
  bool isSuppressed() const { return SuppressUnusable && SuppressQuery; }

  bool asksTheSameAs(const Question& other) const {
    return qtype == other.qtype && qclass == other.qclass && nameHash == other.nameHash &&
           DomainNamesEqual(qname, other.qname);
  }
};

}  // namespace mdns
