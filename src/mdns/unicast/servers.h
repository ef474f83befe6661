// The unicast DNS servers, and which of them a question asks: among those whose domain matches its
// name best, the least penalised. The lock must be held.
#pragma once

#include <cstdint>
#include <optional>

#include "mdns/core/question.h"

namespace mdns {

// Whether the server is a relay that long-lived queries would crash.
enum class ServerTest { Untested, Passed, Failed, Disabled };

// What a refresh of the configuration does to an entry of one of its lists.
struct ConfigurationMarks {
  bool isToBeDeleted = false;
  bool isNew = false;
};

struct DNSServer : ConfigurationMarks {
  InterfaceId InterfaceID = InterfaceId::Any;
  IpAddress address;
  uint16_t port = kUnicastDnsPort;
  uint16_t testId = 0;
  ServerTest testState = ServerTest::Untested;
  DomainName domain;      // the names that it answers for
  Time penaltyTime;       // until when, if it is set
  bool isScoped = false;  // it serves only questions on its interface
  uint32_t timeout = 0;   // seconds
};

// How long multicast questions under a domain may take.
struct MulticastResolver : ConfigurationMarks {
  DomainName domain;
  uint32_t timeout = 0;  // seconds
};

// Servers are then never penalised, and so always tried in their order.
inline bool strictUnicastOrdering = false;

// For log lines.
inline const IpAddress* addressOf(const DNSServer* server) {
  return server ? &server->address : nullptr;
}

// Fills the question's valid set, in which only the first 64 servers have a place. Answers the
// seconds that they may take together.
uint32_t SelectValidServers(mDNS& m, Question& q);

struct [[nodiscard]] ServerChoice {
  DNSServer* server = nullptr;
  uint64_t bit = 0;
};

// Without a name, all valid servers match equally well.
ServerChoice BestServerFor(mDNS& m, std::optional<NameView> name, InterfaceId id, uint64_t valid);

// Also clears a penalty that is over.
Ticks PenaltyTimeForServer(const mDNS& m, DNSServer& server);

DNSServer* GetServerForName(mDNS& m, NameView name, InterfaceId id);

// Takes the server out of the valid set, so that the next call gives another.
DNSServer* GetServerForQuestion(mDNS& m, Question& q);

// Moves the question, its duplicates and its cached answers to the server, which may be null.
void DNSServerChangeForQuestion(mDNS& m, Question& q, DNSServer* server);
void CacheRecordResetDNSServer(mDNS& m, Question& q, DNSServer* server);
void shareServerWithDuplicates(Question& q);

// The question's server has failed it, so it goes on to the next.
void PenalizeDNSServer(mDNS& m, Question& q);

}  // namespace mdns
