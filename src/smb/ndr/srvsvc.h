// The server service: shares, sessions, connections, open files and facts about the server.
//
// A level is carried twice, as a parameter and as the selector inside the result; the caller sets
// both. NetShareDel, NetShareSetInfo and the file-security calls carry fewer parameters than the
// published interface has.
#pragma once

#include <cstdint>

#include "smb/ndr/type_desc.h"

namespace ndr {

// Its selector is the operation number, and its local value the parameter block of that operation.
extern const ndr_type_desc srvsvc_interface;

struct net_NetConnectInfoBuf0 {
  uint32_t coni0_id;
  static const ndr_type_desc desc;
};

struct net_NetConnectInfo0 {
  uint32_t entries_read;
  net_NetConnectInfoBuf0* ci0;  // Counted by entries_read.
  static const ndr_type_desc desc;
};

struct net_NetConnectInfoBuf1 {
  uint32_t coni1_id;
  uint32_t coni1_type;
  uint32_t coni1_num_opens;
  uint32_t coni1_num_users;
  uint32_t coni1_time;
  const char* coni1_username;
  const char* coni1_netname;
  static const ndr_type_desc desc;
};

struct net_NetConnectInfo1 {
  uint32_t entries_read;
  net_NetConnectInfoBuf1* ci1;  // Counted by entries_read.
  static const ndr_type_desc desc;
};

union net_NetConnectInfoResUnion {
  net_NetConnectInfo0* info0;
  net_NetConnectInfo1* info1;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct net_NetConnectInfo {
  uint32_t level;
  uint32_t switch_value;
  net_NetConnectInfoResUnion ru;  // Selected by switch_value.
  static const ndr_type_desc desc;
};

struct net_NetFileInfoBuf3 {
  uint32_t fi3_id;
  uint32_t fi3_permissions;
  uint32_t fi3_num_locks;
  const char* fi3_pathname;
  const char* fi3_username;
  static const ndr_type_desc desc;
};

struct net_NetFileInfo3 {
  uint32_t entries_read;
  net_NetFileInfoBuf3* fi3;  // Counted by entries_read.
  static const ndr_type_desc desc;
};

union net_NetFileInfoResUnion {
  net_NetFileInfo3* info3;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct net_NetFileInfo {
  uint32_t level;
  uint32_t switch_value;
  net_NetFileInfoResUnion ru;  // Selected by switch_value.
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfo0 {
  const char* shi0_netname;
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfo1 {
  const char* shi1_netname;
  uint32_t shi1_type;
  const char* shi1_comment;
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfo2 {
  const char* shi2_netname;
  uint32_t shi2_type;
  const char* shi2_comment;
  uint32_t shi2_permissions;
  uint32_t shi2_max_uses;
  uint32_t shi2_current_uses;
  const char* shi2_path;
  const char* shi2_passwd;
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfo502 {
  const char* shi502_netname;
  uint32_t shi502_type;
  const char* shi502_comment;
  uint32_t shi502_permissions;
  uint32_t shi502_max_uses;
  uint32_t shi502_current_uses;
  const char* shi502_path;
  const char* shi502_passwd;
  uint32_t shi502_reserved;
  uint32_t shi502_security_descriptor;
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfo1005 {
  uint32_t shi1005_flags;
  static const ndr_type_desc desc;
};

union net_NetShareGetInfoResUnion {
  net_NetShareGetInfo0* info0;
  net_NetShareGetInfo1* info1;
  net_NetShareGetInfo2* info2;
  net_NetShareGetInfo502* info502;
  net_NetShareGetInfo1005* info1005;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfoRes {
  uint32_t switch_value;
  net_NetShareGetInfoResUnion ru;  // Selected by switch_value.
  static const ndr_type_desc desc;
};

struct net_SESSION_INFO_0 {
  const char* sesi0_cname;
  static const ndr_type_desc desc;
};

struct net_SESSION_INFO_0_result {
  uint32_t entriesread;
  net_SESSION_INFO_0* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

struct net_SESSION_INFO_1 {
  const char* sesi1_cname;
  const char* sesi1_uname;
  uint32_t sesi1_nopens;
  uint32_t sesi1_time;
  uint32_t sesi1_itime;
  uint32_t sesi1_uflags;
  static const ndr_type_desc desc;
};

struct net_SESSION_INFO_1_result {
  uint32_t entriesread;
  net_SESSION_INFO_1* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

union net_NetSessionEnum_ru {
  net_SESSION_INFO_0_result* bufptr0;
  net_SESSION_INFO_1_result* bufptr1;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct net_NetSessionEnum_result {
  uint32_t level;
  net_NetSessionEnum_ru bufptr;  // Selected by level.
  static const ndr_type_desc desc;
};

struct net_SERVER_INFO_100 {
  uint32_t sv100_platform_id;
  const char* sv100_name;
  static const ndr_type_desc desc;
};

struct net_SERVER_INFO_101 {
  uint32_t sv101_platform_id;
  const char* sv101_name;
  uint32_t sv101_version_major;
  uint32_t sv101_version_minor;
  uint32_t sv101_type;
  const char* sv101_comment;
  static const ndr_type_desc desc;
};

struct net_SERVER_INFO_102 {
  uint32_t sv102_platform_id;
  const char* sv102_name;
  uint32_t sv102_version_major;
  uint32_t sv102_version_minor;
  uint32_t sv102_type;
  const char* sv102_comment;
  uint32_t sv102_users;
  uint32_t sv102_disc;
  uint32_t sv102_hidden;
  uint32_t sv102_announce;
  uint32_t sv102_anndelta;
  uint32_t sv102_licenses;
  const char* sv102_userpath;
  static const ndr_type_desc desc;
};

union net_NetServerGetInfo_ru {
  net_SERVER_INFO_100* bufptr100;
  net_SERVER_INFO_101* bufptr101;
  net_SERVER_INFO_102* bufptr102;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct net_NetServerGetInfo_result {
  uint32_t level;
  net_NetServerGetInfo_ru bufptr;  // Selected by level.
  static const ndr_type_desc desc;
};

struct net_TIME_OF_DAY_INFO {
  uint32_t tod_elapsedt;
  uint32_t tod_msecs;
  uint32_t tod_hours;
  uint32_t tod_mins;
  uint32_t tod_secs;
  uint32_t tod_hunds;
  uint32_t tod_timezone;
  uint32_t tod_tinterval;
  uint32_t tod_day;
  uint32_t tod_month;
  uint32_t tod_year;
  uint32_t tod_weekday;
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_0 {
  const char* shi0_netname;
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_0_result {
  uint32_t entriesread;
  net_SHARE_INFO_0* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_1 {
  const char* shi1_netname;
  uint32_t shi1_type;
  const char* shi1_remark;
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_1_result {
  uint32_t entriesread;
  net_SHARE_INFO_1* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_2 {
  const char* shi2_netname;
  uint32_t shi2_type;
  const char* shi2_remark;
  uint32_t shi2_permissions;
  uint32_t shi2_max_uses;
  uint32_t shi2_current_uses;
  const char* shi2_path;
  const char* shi2_passwd;
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_2_result {
  uint32_t entriesread;
  net_SHARE_INFO_2* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_501 {
  const char* shi501_netname;
  uint32_t shi501_type;
  const char* shi501_remark;
  uint32_t shi501_flags;
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_501_result {
  uint32_t entriesread;
  net_SHARE_INFO_501* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_502 {
  const char* shi502_netname;
  uint32_t shi502_type;
  const char* shi502_remark;
  uint32_t shi502_permissions;
  uint32_t shi502_max_uses;
  uint32_t shi502_current_uses;
  const char* shi502_path;
  const char* shi502_passwd;
  uint32_t shi502_reserved;
  uint32_t shi502_security_descriptor;
  static const ndr_type_desc desc;
};

struct net_SHARE_INFO_502_result {
  uint32_t entriesread;
  net_SHARE_INFO_502* entries;  // Counted by entriesread.
  static const ndr_type_desc desc;
};

// Other levels fail.
union net_NetShareAddInfo_u {
  net_SHARE_INFO_2* info2;
  net_SHARE_INFO_502* info502;
  static const ndr_type_desc desc;
};

struct net_NetShareAddInfo {
  uint32_t switch_value;
  net_NetShareAddInfo_u un;  // Selected by switch_value.
  static const ndr_type_desc desc;
};

union net_NetShareEnum_ru {
  net_SHARE_INFO_0_result* bufptr0;
  net_SHARE_INFO_1_result* bufptr1;
  net_SHARE_INFO_2_result* bufptr2;
  net_SHARE_INFO_501_result* bufptr501;
  net_SHARE_INFO_502_result* bufptr502;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct net_NetShareEnum_result {
  uint32_t level;
  net_NetShareEnum_ru bufptr;  // Selected by level.
  static const ndr_type_desc desc;
};

struct net_NetConnectEnum {
  const char* servername;
  const char* qualifier;
  net_NetConnectInfo info;
  uint32_t pref_max_len;
  uint32_t total_entries;
  uint32_t* resume_handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

// The two filters are pointers in the published interface; 0 stands for none.
struct net_NetFileEnum {
  const char* servername;
  uint32_t unknown1;
  uint32_t unknown2;
  net_NetFileInfo info;
  uint32_t pref_max_len;
  uint32_t total_entries;
  uint32_t* resume_handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetFileClose {
  const char* servername;
  uint32_t file_id;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetShareGetInfo {
  const char* servername;
  const char* netname;  // Never null.
  uint32_t level;
  net_NetShareGetInfoRes result;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetShareSetInfo {
  const char* servername;
  const char* netname;  // Never null.
  uint32_t level;
  uint32_t parm_err_ptr;
  uint32_t parm_err;
  uint32_t status;
  static const ndr_type_desc desc;
};

// The two filters are pointers in the published interface; 0 stands for none.
struct net_NetSessionEnum {
  const char* servername;
  uint32_t unc_clientname;
  uint32_t username;
  uint32_t level;
  net_NetSessionEnum_result result;
  uint32_t pref_max_len;
  uint32_t total_entries;
  uint32_t* resume_handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetSessionDel {
  const char* servername;
  const char* unc_clientname;
  const char* username;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetServerGetInfo {
  const char* servername;
  uint32_t level;
  net_NetServerGetInfo_result result;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetRemoteTOD {
  const char* servername;
  net_TIME_OF_DAY_INFO* bufptr;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetNameValidate {
  const char* servername;
  const char* pathname;  // Never null.
  uint32_t type;
  uint32_t flags;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetShareAdd {
  const char* servername;
  uint32_t level;
  net_NetShareAddInfo info;
  uint32_t* parm_err;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetShareEnum {
  const char* servername;
  uint32_t level;
  net_NetShareEnum_result result;
  uint32_t prefmaxlen;
  uint32_t totalentries;
  uint32_t* resume_handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetShareDel {
  const char* servername;
  const char* netname;  // Never null.
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetShareEnumSticky : net_NetShareEnum {
  static const ndr_type_desc desc;
};

struct net_NetGetFileSecurity {
  const char* servername;
  const char* sharename;
  const char* filename;  // Never null.
  uint32_t securityinfo;
  uint32_t length;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct net_NetSetFileSecurity {
  const char* servername;
  const char* sharename;
  const char* filename;  // Never null.
  uint32_t securityinfo;
  uint32_t status;
  static const ndr_type_desc desc;
};

}  // namespace ndr
