// The RPC services that the client knows, and where they are found.
#pragma once

#include <cstdint>

#include "smb/ndr/type_desc.h"

namespace ndr {

// The UUIDs have no hyphen between clock sequence and node.
struct rpc_service_entry {
  const char* service_name;
  const char* service_title;
  const char* pipe_name;
  const char* pipe_path;
  const char* interface_uuid;
  int32_t interface_version;
  const char* syntax_uuid;
  int32_t syntax_version;
  const ndr_type_desc* interface_desc;
};

extern const rpc_service_entry srvsvc_service;
extern const rpc_service_entry spoolss_service;

}  // namespace ndr
