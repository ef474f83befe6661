// Records as the log shows them.
#pragma once

#include <string>

#include "mdns/wire/resource_record.h"

namespace mdns {

std::string DNSRecordTypeName(DnsType type);

// At most 159 bytes.
std::string RecordDisplayString(const ResourceRecord& rr);

}  // namespace mdns
