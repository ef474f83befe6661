// Holding back questions for addresses of a family that the host could not reach anyway. The lock
// must be held.
#pragma once

#include "mdns/core/question.h"

namespace mdns {

bool ShouldSuppressQuery(mDNS& m, NameView name, DnsType type, InterfaceId id);

// Takes back the answers of each question whose suppression has changed, and starts it again.
void CheckSuppressUnusableQuestions(mDNS& m);

}  // namespace mdns
