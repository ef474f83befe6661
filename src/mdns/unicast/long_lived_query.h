// Asking a zone's server to push changes instead of being polled (RFC 8764). The states are drawn
// beside LLQState. The lock must be held, except for the two callbacks.
#pragma once

#include <cstdint>

#include "mdns/core/question.h"
#include "mdns/status.h"
#include "mdns/unicast/nat.h"
#include "mdns/wire/message.h"
#include "mdns/wire/options.h"

namespace mdns {

constexpr uint32_t kLLQLease = 7200;
constexpr Ticks kLLQPollInterval = seconds(900);

enum class LLQAnswer {
  None,      // the response has nothing to do with a long-lived query
  Consumed,  // it holds no records for the question
  Complete,  // it holds all of the question's answers
  Events,    // it holds changes to them, and has been acknowledged
};

struct [[nodiscard]] LLQMatch {
  LLQAnswer answer = LLQAnswer::None;
  Question* question = nullptr;
};

// All long-lived queries share one mapping, which the first starts and the last ends.
void startEventPortMapping(mDNS& m);

// For a question that has been taken off the list. Cancels it at its server.
void endLongLivedQuery(mDNS& m, Question& q);

// Cancels all that are established, but leaves their questions running.
void SuspendLongLivedQueries(mDNS& m);

void LLQNATCallback(mDNS& m, NATTraversalInfo& mapping);
void LLQGotZoneData(mDNS& m, Status status, ZoneLookup& lookup);

void startLLQHandshake(mDNS& m, Question& q);

// Echoes the challenge; without one, what the question remembers of it.
void sendChallengeResponse(mDNS& m, Question& q, const LLQOption* challenge);
void recvSetupResponse(mDNS& m, Question& q, ResponseCode code, const LLQOption& option);

// Also moves the question on as the response asks.
LLQMatch MatchLLQResponse(mDNS& m, const ReceivedMessage& response, const Envelope& envelope);

// With a requested lease of zero, this cancels the query.
void sendLLQRefresh(mDNS& m, Question& q);

void StartLLQPolling(mDNS& m, Question& q);
void ScheduleLLQRefresh(mDNS& m, Question& q, const LLQOption& granted);

// Appends the question and the option.
bool putLLQ(DNSMessage& message, const Question& q, const LLQOption& option);

// The port at which the server's events reach the host.
uint16_t LLQEventPort(mDNS& m, const IpAddress& server);

}  // namespace mdns
