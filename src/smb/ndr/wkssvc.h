// The workstation service: facts about a workstation and its transports.
#pragma once

#include <cstdint>

#include "smb/ndr/type_desc.h"

namespace ndr {

// Its selector is the operation number, and its local value the parameter block of that operation.
extern const ndr_type_desc wkssvc_interface;

// The declaration order follows the offsets in this type's table. A member that is added here but
// not there stays unknown to the generic code.
struct net_WKSTA_INFO_100 {
  uint32_t wki100_platform_id;
  const char* wki100_computername;
  const char* wki100_langroup;
  uint32_t wki100_ver_major;
  uint32_t wki100_ver_minor;
  // One description serves the whole type. Being static, it takes no room in a record.
  static const ndr_type_desc desc;
};

// Holds what level 100 does, with wki101_lanroot added at the end. It is still a type of its own,
// so a pointer to one must not be read as the other.
struct net_WKSTA_INFO_101 {
  uint32_t wki101_platform_id;
  const char* wki101_computername;
  const char* wki101_langroup;
  uint32_t wki101_ver_major;
  uint32_t wki101_ver_minor;
  const char* wki101_lanroot;
  static const ndr_type_desc desc;
};

// Level 101 with wki102_logged_on_users added at the end.
struct net_WKSTA_INFO_102 {
  uint32_t wki102_platform_id;
  const char* wki102_computername;
  const char* wki102_langroup;
  uint32_t wki102_ver_major;
  uint32_t wki102_ver_minor;
  const char* wki102_lanroot;
  uint32_t wki102_logged_on_users;
  static const ndr_type_desc desc;
};

// Holds only 32-bit numbers, so here the host's offsets equal those of the table: use_encryption
// follows 30 members and lies at 120.
struct net_WKSTA_INFO_502 {
  uint32_t char_wait;
  uint32_t collection_time;
  uint32_t maximum_collection_count;
  uint32_t keep_connection;
  uint32_t max_commands;
  uint32_t session_timeout;
  uint32_t size_char_buf;
  uint32_t max_threads;
  uint32_t lock_quota;
  uint32_t lock_increment;
  uint32_t lock_maximum;
  uint32_t pipe_increment;
  uint32_t pipe_maximum;
  uint32_t cache_file_timeout;
  uint32_t dormant_file_limit;
  uint32_t read_ahead_throughput;
  uint32_t num_mailslot_buffers;
  uint32_t num_srv_announce_buffers;
  uint32_t max_illegal_dgram_events;
  uint32_t dgram_event_reset_freq;
  uint32_t log_election_packets;
  uint32_t use_opportunistic_locking;
  uint32_t use_unlock_behind;
  uint32_t use_close_behind;
  uint32_t buf_named_pipes;
  uint32_t use_lock_read_unlock;
  uint32_t utilize_nt_caching;
  uint32_t use_raw_read;
  uint32_t use_raw_write;
  uint32_t use_write_raw_data;
  uint32_t use_encryption;
  uint32_t buf_files_deny_write;
  uint32_t buf_read_only_files;
  uint32_t force_core_create_mode;
  uint32_t use_512_byte_max_transfer;
  static const ndr_type_desc desc;
};

// The pointers share storage and nothing in the union tells which one is set. Read only the one
// that the level beside it names.
union net_NetWkstaGetInfo_ru {
  net_WKSTA_INFO_100* bufptr100;
  net_WKSTA_INFO_101* bufptr101;
  net_WKSTA_INFO_102* bufptr102;
  net_WKSTA_INFO_502* bufptr502;
  // No numbered arm of the table refers to this member.
  char* null_arm;
  static const ndr_type_desc desc;
};

// Check level before following bufptr: with 100, only bufptr100 may be used.
struct net_NetWkstaGetInfo_result {
  uint32_t level;
  net_NetWkstaGetInfo_ru bufptr;  // Selected by level.
  static const ndr_type_desc desc;
};

struct net_NetWkstaTransportInfo0 {
  uint32_t quality_of_service;
  uint32_t num_vcs;
  const char* transport_name;
  const char* transport_address;
  uint32_t wan_ish;
  static const ndr_type_desc desc;
};

// ti0 points to the first of count records in a row, so an index must stay below count.
struct net_NetWkstaTransportCtr0 {
  uint32_t count;
  net_NetWkstaTransportInfo0* ti0;  // Counted by count.
  static const ndr_type_desc desc;
};

// Level 0 is the only numbered arm, and it leads to the counted list.
union net_NetWkstaTransportInfo_ru {
  net_NetWkstaTransportCtr0* info0;
  char* null_arm;
  static const ndr_type_desc desc;
};

// The selector is level, not address, although address comes first.
struct net_NetWkstaTransportInfo {
  uint32_t address;
  uint32_t level;
  net_NetWkstaTransportInfo_ru ru;  // Selected by level.
  static const ndr_type_desc desc;
};

// The parameter block of operation 0. The outer level is the one asked for; the one inside result
// selects the pointer that came back, so readers of the result go by the inner one.
struct net_NetWkstaGetInfo {
  const char* servername;
  uint32_t level;
  net_NetWkstaGetInfo_result result;
  uint32_t status;
  static const ndr_type_desc desc;
};

// The parameter block of operation 5. Set the level in info before the call, since info is sent
// too and its level selects the arm of the union.
struct net_NetWkstaTransportEnum {
  const char* servername;
  net_NetWkstaTransportInfo info;
  uint32_t pref_max_len;
  uint32_t total_entries;
  // A pointer, unlike total_entries, and it is used in both directions.
  uint32_t* resume_handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

}  // namespace ndr
