// Whether a record answers a question.
#pragma once

#include "mdns/core/auth_record.h"
#include "mdns/core/question.h"

namespace mdns {

// A CNAME answers every type, and an NSEC record those that it denies.
bool typeAnswers(const ResourceRecord& rr, DnsType qtype);

// These three are not for records that stay on the host. The first takes the names to be equal,
// and the last does not look at the type.
bool SameNameRecordAnswersQuestion(const ResourceRecord& rr, const Question& q);
bool ResourceRecordAnswersQuestion(const ResourceRecord& rr, const Question& q);
bool AnyTypeRecordAnswersQuestion(const ResourceRecord& rr, const Question& q);

bool LocalOnlyRecordAnswersQuestion(const AuthRecord& local, const Question& q);

// For a record of a unicast reply, whose server is not known yet.
bool UnicastResponseAnswersQuestion(const ResourceRecord& rr, const Question& q);

}  // namespace mdns
