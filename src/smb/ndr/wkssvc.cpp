/*
 * Describes the workstation service's records, unions and calls as constant tables, so that
 * generic NDR code can carry them without code written for each type. The structure and union rows
 * come first, the two operations are built from them, and wkssvc_interface ties the operations to
 * their numbers. The rows name members of the types in wkssvc.h, so a change to a member there
 * needs the matching change here.
 */
#include "smb/ndr/wkssvc.h"

#include "smb/ndr/rows.h"

namespace ndr {

// Each row pairs a member with its offset in a layout where every member, pointers included, takes
// four bytes: 5 members make 20. Where host pointers are wider, these are not the offsets of the
// C++ struct.
NDR_STRUCTURE(net_WKSTA_INFO_100, 20, 3, NDR_AT(0, wki100_platform_id),
              NDR_AT(4, wki100_computername), NDR_AT(8, wki100_langroup),
              NDR_AT(12, wki100_ver_major), NDR_AT(16, wki100_ver_minor));

NDR_STRUCTURE(net_WKSTA_INFO_101, 24, 3, NDR_AT(0, wki101_platform_id),
              NDR_AT(4, wki101_computername), NDR_AT(8, wki101_langroup),
              NDR_AT(12, wki101_ver_major), NDR_AT(16, wki101_ver_minor),
              NDR_AT(20, wki101_lanroot));

NDR_STRUCTURE(net_WKSTA_INFO_102, 28, 3, NDR_AT(0, wki102_platform_id),
              NDR_AT(4, wki102_computername), NDR_AT(8, wki102_langroup),
              NDR_AT(12, wki102_ver_major), NDR_AT(16, wki102_ver_minor),
              NDR_AT(20, wki102_lanroot), NDR_AT(24, wki102_logged_on_users));

// With 35 members of four bytes the size is 140, and the last row sits at 136. A new member moves
// every later offset as well as the size.
NDR_STRUCTURE(net_WKSTA_INFO_502, 140, 3, NDR_AT(0, char_wait), NDR_AT(4, collection_time),
              NDR_AT(8, maximum_collection_count), NDR_AT(12, keep_connection),
              NDR_AT(16, max_commands), NDR_AT(20, session_timeout), NDR_AT(24, size_char_buf),
              NDR_AT(28, max_threads), NDR_AT(32, lock_quota), NDR_AT(36, lock_increment),
              NDR_AT(40, lock_maximum), NDR_AT(44, pipe_increment), NDR_AT(48, pipe_maximum),
              NDR_AT(52, cache_file_timeout), NDR_AT(56, dormant_file_limit),
              NDR_AT(60, read_ahead_throughput), NDR_AT(64, num_mailslot_buffers),
              NDR_AT(68, num_srv_announce_buffers), NDR_AT(72, max_illegal_dgram_events),
              NDR_AT(76, dgram_event_reset_freq), NDR_AT(80, log_election_packets),
              NDR_AT(84, use_opportunistic_locking), NDR_AT(88, use_unlock_behind),
              NDR_AT(92, use_close_behind), NDR_AT(96, buf_named_pipes),
              NDR_AT(100, use_lock_read_unlock), NDR_AT(104, utilize_nt_caching),
              NDR_AT(108, use_raw_read), NDR_AT(112, use_raw_write),
              NDR_AT(116, use_write_raw_data), NDR_AT(120, use_encryption),
              NDR_AT(124, buf_files_deny_write), NDR_AT(128, buf_read_only_files),
              NDR_AT(132, force_core_create_mode), NDR_AT(136, use_512_byte_max_transfer));

// The arm numbers are the information levels themselves, so level 502 picks bufptr502. A new level
// needs both an arm here and a member in the union.
NDR_UNION(net_NetWkstaGetInfo_ru, "_net_NetWkstaGetInfo__ru", 4, Site::None,
          NDR_ARM(100, bufptr100), NDR_ARM(101, bufptr101), NDR_ARM(102, bufptr102),
          NDR_ARM(502, bufptr502), kNullArm);

// The union carries no selector of its own in this table; it takes the level beside it. A level of
// 101 makes bufptr be handled as bufptr101.
NDR_STRUCTURE(net_NetWkstaGetInfo_result, 8, 3, NDR_AT(0, level),
              NDR_AT(4, bufptr).selectedBy(NDR_FIELD(level)));

NDR_STRUCTURE(net_NetWkstaTransportInfo0, 20, 3, NDR_AT(0, quality_of_service), NDR_AT(4, num_vcs),
              NDR_AT(8, transport_name), NDR_AT(12, transport_address), NDR_AT(16, wan_ish));

// The count gives the number of elements behind ti0, so the two must change together.
NDR_STRUCTURE(net_NetWkstaTransportCtr0, 8, 3, NDR_AT(0, count),
              NDR_AT(4, ti0).countedBy(NDR_FIELD(count)));

NDR_UNION(net_NetWkstaTransportInfo_ru, "_net_NetWkstaTransportInfo_ru", 4, Site::None,
          NDR_ARM(0, info0), kNullArm);

NDR_STRUCTURE(net_NetWkstaTransportInfo, 12, 3, NDR_AT(0, address), NDR_AT(4, level),
              NDR_AT(8, ru).selectedBy(NDR_FIELD(level)));

// The server's name and the level travel in the request, the result and the status in the reply.
NDR_OPERATION(net_NetWkstaGetInfo, NDR_IN(servername), NDR_IN(level), NDR_OUT(result),
              NDR_OUT(status));

// Both info and resume_handle travel each way: the caller's values go out, and the reply's take
// their place.
NDR_OPERATION(net_NetWkstaTransportEnum, NDR_IN(servername), NDR_IN_OUT(info), NDR_IN(pref_max_len),
              NDR_OUT(total_entries), NDR_IN_OUT(resume_handle), NDR_OUT(status));

// The numbers select the call and need not be consecutive: 0 and 5 are the ones known here.
constexpr Row kOperations[] = {
    choice<net_NetWkstaGetInfo>(0, "NetWkstaGetInfo"),
    choice<net_NetWkstaTransportEnum>(5, "NetWkstaTransportEnum"),
};

// constinit makes the build fail if this needs code at start-up, so other static objects can use
// it whatever the order of initialisation.
constinit const ndr_type_desc wkssvc_interface =
    interfaceOf("_wkssvc_interface", 32, Site::WkssvcOperation, kOperations);

}  // namespace ndr
