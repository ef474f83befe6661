#include "smb/ndr/srvsvc.h"

#include "smb/ndr/rows.h"

namespace ndr {

NDR_STRUCTURE(net_NetConnectInfoBuf0, 4, 3, NDR_AT(0, coni0_id));

NDR_STRUCTURE(net_NetConnectInfo0, 8, 3, NDR_AT(0, entries_read),
              NDR_AT(4, ci0).countedBy(NDR_FIELD(entries_read)));

NDR_STRUCTURE(net_NetConnectInfoBuf1, 28, 3, NDR_AT(0, coni1_id), NDR_AT(4, coni1_type),
              NDR_AT(8, coni1_num_opens), NDR_AT(12, coni1_num_users), NDR_AT(16, coni1_time),
              NDR_AT(20, coni1_username), NDR_AT(24, coni1_netname));

NDR_STRUCTURE(net_NetConnectInfo1, 8, 3, NDR_AT(0, entries_read),
              NDR_AT(4, ci1).countedBy(NDR_FIELD(entries_read)));

NDR_UNION(net_NetConnectInfoResUnion, "_net_NetConnectInfoResUnion", 4, Site::None,
          NDR_ARM(0, info0), NDR_ARM(1, info1), kNullArm);

NDR_STRUCTURE(net_NetConnectInfo, 12, 3, NDR_AT(0, level), NDR_AT(4, switch_value),
              NDR_AT(8, ru).selectedBy(NDR_FIELD(switch_value)));

NDR_STRUCTURE(net_NetFileInfoBuf3, 20, 3, NDR_AT(0, fi3_id), NDR_AT(4, fi3_permissions),
              NDR_AT(8, fi3_num_locks), NDR_AT(12, fi3_pathname), NDR_AT(16, fi3_username));

NDR_STRUCTURE(net_NetFileInfo3, 8, 3, NDR_AT(0, entries_read),
              NDR_AT(4, fi3).countedBy(NDR_FIELD(entries_read)));

NDR_UNION(net_NetFileInfoResUnion, "_net_NetFileInfoResUnion", 4, Site::None, NDR_ARM(3, info3),
          kNullArm);

NDR_STRUCTURE(net_NetFileInfo, 12, 3, NDR_AT(0, level), NDR_AT(4, switch_value),
              NDR_AT(8, ru).selectedBy(NDR_FIELD(switch_value)));

NDR_STRUCTURE(net_NetShareGetInfo0, 4, 3, NDR_AT(0, shi0_netname));

NDR_STRUCTURE(net_NetShareGetInfo1, 12, 3, NDR_AT(0, shi1_netname), NDR_AT(4, shi1_type),
              NDR_AT(8, shi1_comment));

NDR_STRUCTURE(net_NetShareGetInfo2, 32, 3, NDR_AT(0, shi2_netname), NDR_AT(4, shi2_type),
              NDR_AT(8, shi2_comment), NDR_AT(12, shi2_permissions), NDR_AT(16, shi2_max_uses),
              NDR_AT(20, shi2_current_uses), NDR_AT(24, shi2_path), NDR_AT(28, shi2_passwd));

NDR_STRUCTURE(net_NetShareGetInfo502, 40, 3, NDR_AT(0, shi502_netname), NDR_AT(4, shi502_type),
              NDR_AT(8, shi502_comment), NDR_AT(12, shi502_permissions),
              NDR_AT(16, shi502_max_uses), NDR_AT(20, shi502_current_uses), NDR_AT(24, shi502_path),
              NDR_AT(28, shi502_passwd), NDR_AT(32, shi502_reserved),
              NDR_AT(36, shi502_security_descriptor));

NDR_STRUCTURE(net_NetShareGetInfo1005, 4, 3, NDR_AT(0, shi1005_flags));

NDR_UNION(net_NetShareGetInfoResUnion, "_net_NetShareGetInfoResUnion", 4, Site::None,
          NDR_ARM(0, info0), NDR_ARM(1, info1), NDR_ARM(2, info2), NDR_ARM(502, info502),
          NDR_ARM(1005, info1005), kNullArm);

NDR_STRUCTURE(net_NetShareGetInfoRes, 8, 3, NDR_AT(0, switch_value),
              NDR_AT(4, ru).selectedBy(NDR_FIELD(switch_value)));

NDR_STRUCTURE(net_SESSION_INFO_0, 4, 3, NDR_AT(0, sesi0_cname));

NDR_STRUCTURE(net_SESSION_INFO_0_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_STRUCTURE(net_SESSION_INFO_1, 24, 3, NDR_AT(0, sesi1_cname), NDR_AT(4, sesi1_uname),
              NDR_AT(8, sesi1_nopens), NDR_AT(12, sesi1_time), NDR_AT(16, sesi1_itime),
              NDR_AT(20, sesi1_uflags));

NDR_STRUCTURE(net_SESSION_INFO_1_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_UNION(net_NetSessionEnum_ru, "_net_NetSessionEnum__ru", 4, Site::None, NDR_ARM(0, bufptr0),
          NDR_ARM(1, bufptr1), kNullArm);

NDR_STRUCTURE(net_NetSessionEnum_result, 8, 3, NDR_AT(0, level),
              NDR_AT(4, bufptr).selectedBy(NDR_FIELD(level)));

NDR_STRUCTURE(net_SERVER_INFO_100, 8, 3, NDR_AT(0, sv100_platform_id), NDR_AT(4, sv100_name));

NDR_STRUCTURE(net_SERVER_INFO_101, 24, 3, NDR_AT(0, sv101_platform_id), NDR_AT(4, sv101_name),
              NDR_AT(8, sv101_version_major), NDR_AT(12, sv101_version_minor),
              NDR_AT(16, sv101_type), NDR_AT(20, sv101_comment));

NDR_STRUCTURE(net_SERVER_INFO_102, 52, 3, NDR_AT(0, sv102_platform_id), NDR_AT(4, sv102_name),
              NDR_AT(8, sv102_version_major), NDR_AT(12, sv102_version_minor),
              NDR_AT(16, sv102_type), NDR_AT(20, sv102_comment), NDR_AT(24, sv102_users),
              NDR_AT(28, sv102_disc), NDR_AT(32, sv102_hidden), NDR_AT(36, sv102_announce),
              NDR_AT(40, sv102_anndelta), NDR_AT(44, sv102_licenses), NDR_AT(48, sv102_userpath));

NDR_UNION(net_NetServerGetInfo_ru, "_net_NetServerGetInfo_ru", 4, Site::None,
          NDR_ARM(100, bufptr100), NDR_ARM(101, bufptr101), NDR_ARM(102, bufptr102), kNullArm);

NDR_STRUCTURE(net_NetServerGetInfo_result, 8, 3, NDR_AT(0, level),
              NDR_AT(4, bufptr).selectedBy(NDR_FIELD(level)));

NDR_STRUCTURE(net_TIME_OF_DAY_INFO, 48, 3, NDR_AT(0, tod_elapsedt), NDR_AT(4, tod_msecs),
              NDR_AT(8, tod_hours), NDR_AT(12, tod_mins), NDR_AT(16, tod_secs),
              NDR_AT(20, tod_hunds), NDR_AT(24, tod_timezone), NDR_AT(28, tod_tinterval),
              NDR_AT(32, tod_day), NDR_AT(36, tod_month), NDR_AT(40, tod_year),
              NDR_AT(44, tod_weekday));

NDR_STRUCTURE(net_SHARE_INFO_0, 4, 3, NDR_AT(0, shi0_netname));

NDR_STRUCTURE(net_SHARE_INFO_0_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_STRUCTURE(net_SHARE_INFO_1, 12, 3, NDR_AT(0, shi1_netname), NDR_AT(4, shi1_type),
              NDR_AT(8, shi1_remark));

NDR_STRUCTURE(net_SHARE_INFO_1_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_STRUCTURE(net_SHARE_INFO_2, 32, 3, NDR_AT(0, shi2_netname), NDR_AT(4, shi2_type),
              NDR_AT(8, shi2_remark), NDR_AT(12, shi2_permissions), NDR_AT(16, shi2_max_uses),
              NDR_AT(20, shi2_current_uses), NDR_AT(24, shi2_path), NDR_AT(28, shi2_passwd));

NDR_STRUCTURE(net_SHARE_INFO_2_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_STRUCTURE(net_SHARE_INFO_501, 16, 3, NDR_AT(0, shi501_netname), NDR_AT(4, shi501_type),
              NDR_AT(8, shi501_remark), NDR_AT(12, shi501_flags));

NDR_STRUCTURE(net_SHARE_INFO_501_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_STRUCTURE(net_SHARE_INFO_502, 40, 3, NDR_AT(0, shi502_netname), NDR_AT(4, shi502_type),
              NDR_AT(8, shi502_remark), NDR_AT(12, shi502_permissions), NDR_AT(16, shi502_max_uses),
              NDR_AT(20, shi502_current_uses), NDR_AT(24, shi502_path), NDR_AT(28, shi502_passwd),
              NDR_AT(32, shi502_reserved), NDR_AT(36, shi502_security_descriptor));

NDR_STRUCTURE(net_SHARE_INFO_502_result, 8, 3, NDR_AT(0, entriesread),
              NDR_AT(4, entries).countedBy(NDR_FIELD(entriesread)));

NDR_UNION(net_NetShareAddInfo_u, "_net_NetShareAddInfo_u", 4, Site::ShareAddLevel,
          NDR_ARM(2, info2), NDR_ARM(502, info502));

NDR_STRUCTURE(net_NetShareAddInfo, 8, 3, NDR_AT(0, switch_value),
              NDR_AT(4, un).selectedBy(NDR_FIELD(switch_value)));

NDR_UNION(net_NetShareEnum_ru, "_net_NetShareEnum__ru", 4, Site::None, NDR_ARM(0, bufptr0),
          NDR_ARM(1, bufptr1), NDR_ARM(2, bufptr2), NDR_ARM(501, bufptr501),
          NDR_ARM(502, bufptr502), kNullArm);

NDR_STRUCTURE(net_NetShareEnum_result, 8, 3, NDR_AT(0, level),
              NDR_AT(4, bufptr).selectedBy(NDR_FIELD(level)));

NDR_OPERATION(net_NetConnectEnum, NDR_IN(servername), NDR_IN(qualifier), NDR_IN_OUT(info),
              NDR_IN(pref_max_len), NDR_OUT(total_entries), NDR_IN_OUT(resume_handle),
              NDR_OUT(status));

NDR_OPERATION(net_NetFileEnum, NDR_IN(servername), NDR_IN(unknown1), NDR_IN(unknown2),
              NDR_IN_OUT(info), NDR_IN(pref_max_len), NDR_OUT(total_entries),
              NDR_IN_OUT(resume_handle), NDR_OUT(status));

NDR_OPERATION(net_NetFileClose, NDR_IN(servername), NDR_IN(file_id), NDR_OUT(status));

NDR_OPERATION(net_NetShareGetInfo, NDR_IN(servername), NDR_IN(netname).asReference(), NDR_IN(level),
              NDR_OUT(result), NDR_OUT(status));

NDR_OPERATION(net_NetShareSetInfo, NDR_IN(servername), NDR_IN(netname).asReference(), NDR_IN(level),
              NDR_OUT(parm_err_ptr), NDR_OUT(parm_err), NDR_OUT(status));

NDR_OPERATION(net_NetSessionEnum, NDR_IN(servername), NDR_IN(unc_clientname), NDR_IN(username),
              NDR_IN_OUT(level), NDR_IN_OUT(result), NDR_IN(pref_max_len), NDR_OUT(total_entries),
              NDR_IN_OUT(resume_handle), NDR_OUT(status));

NDR_OPERATION(net_NetSessionDel, NDR_IN(servername), NDR_IN(unc_clientname), NDR_IN(username),
              NDR_OUT(status));

NDR_OPERATION(net_NetServerGetInfo, NDR_IN(servername), NDR_IN(level), NDR_OUT(result),
              NDR_OUT(status));

NDR_OPERATION(net_NetRemoteTOD, NDR_IN(servername), NDR_OUT(bufptr), NDR_OUT(status));

NDR_OPERATION(net_NetNameValidate, NDR_IN(servername), NDR_IN(pathname).asReference(), NDR_IN(type),
              NDR_IN(flags), NDR_OUT(status));

NDR_OPERATION(net_NetShareAdd, NDR_IN(servername), NDR_IN(level), NDR_IN(info),
              NDR_IN_OUT(parm_err), NDR_OUT(status));

NDR_OPERATION(net_NetShareEnum, NDR_IN(servername), NDR_IN_OUT(level), NDR_IN_OUT(result),
              NDR_IN(prefmaxlen), NDR_OUT(totalentries), NDR_IN_OUT(resume_handle),
              NDR_OUT(status));

NDR_OPERATION(net_NetShareDel, NDR_IN(servername), NDR_IN(netname).asReference(), NDR_OUT(status));

NDR_SAME_AS(net_NetShareEnumSticky, net_NetShareEnum);

NDR_OPERATION(net_NetGetFileSecurity, NDR_IN(servername), NDR_IN(sharename),
              NDR_IN(filename).asReference(), NDR_IN(securityinfo), NDR_OUT(length),
              NDR_OUT(status));

NDR_OPERATION(net_NetSetFileSecurity, NDR_IN(servername), NDR_IN(sharename),
              NDR_IN(filename).asReference(), NDR_IN(securityinfo), NDR_OUT(status));

constexpr Row kOperations[] = {
    choice<net_NetConnectEnum>(8, "NetConnectEnum"),
    choice<net_NetFileEnum>(9, "NetFileEnum"),
    choice<net_NetFileClose>(11, "NetFileClose"),
    choice<net_NetSessionEnum>(12, "NetSessionEnum"),
    choice<net_NetSessionDel>(13, "NetSessionDel"),
    choice<net_NetShareAdd>(14, "NetShareAdd"),
    choice<net_NetShareEnum>(15, "NetShareEnum"),
    choice<net_NetShareGetInfo>(16, "NetShareGetInfo"),
    choice<net_NetShareSetInfo>(17, "NetShareSetInfo"),
    choice<net_NetShareDel>(18, "NetShareDel"),
    choice<net_NetServerGetInfo>(21, "NetServerGetInfo"),
    choice<net_NetRemoteTOD>(28, "NetRemoteTOD"),
    choice<net_NetNameValidate>(33, "NetNameValidate"),
    choice<net_NetShareEnumSticky>(36, "NetShareEnumSticky"),
    choice<net_NetGetFileSecurity>(39, "NetGetFileSecurity"),
    choice<net_NetSetFileSecurity>(40, "NetSetFileSecurity"),
};

constinit const ndr_type_desc srvsvc_interface =
    interfaceOf("_srvsvc_interface", 40, Site::SrvsvcOperation, kOperations);

}  // namespace ndr
