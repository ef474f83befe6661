// Which of our questions a unicast reply is for. A datagram counts only if it comes from the
// question's target, its long-lived-query server or one of the configured servers.
#pragma once

#include "mdns/core/question.h"
#include "mdns/wire/message.h"

namespace mdns {

// By a question that the reply repeats.
Question* QuestionExpectingUnicastReply(const mDNS& m, const Envelope& envelope, uint16_t messageId,
                                        const Question& asked);

// By a record of the reply. A multicast question counts too, shortly after it has asked for
// unicast replies, if the source is on the local link.
Question* QuestionForUnicastReplyRecord(const mDNS& m, const Envelope& envelope, bool isFromLink,
                                        uint16_t messageId, const ResourceRecord& rr);

// Whether the question has been sent to this address, as far as is known.
bool isAskedAt(const Question& q, const IpAddress& address);

// Also true for any of the configured servers.
bool isKnownServer(const mDNS& m, const Question& q, const IpAddress& source);

}  // namespace mdns
