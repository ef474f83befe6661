// The replies in which the scanner describes itself.
#pragma once

#include "simulator/settings.h"

namespace simulator {

Bytes inquiryReply(const Settings& settings, bool paperInFeeder);
Bytes extendedInquiryReply(const Settings& settings);

}  // namespace simulator
