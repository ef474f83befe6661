#include "smb/ndr/security.h"

#include "smb/ndr/rows.h"

namespace ndr {

NDR_STRUCTURE(GUID, 16, 3, NDR_AT(0, time_low), NDR_AT(4, time_mid), NDR_AT(6, time_hi_and_version),
              NDR_AT(8, clock_seq), NDR_AT(10, node));

NDR_STRUCTURE(dom_sid, 12, 3, NDR_AT(0, sid_rev_num), NDR_AT(1, num_auths), NDR_AT(2, id_auth),
              NDR_AT(8, sub_auths));

NDR_UNION(security_ace_object_type, "_security_ace_object_type", 16, Site::AceObjectType,
          NDR_ARM(0, type));

NDR_UNION(security_ace_object_inherited_type, "_security_ace_object_inherited_type", 16,
          Site::AceObjectInheritedType, NDR_ARM(0, inherited_type));

NDR_STRUCTURE(security_ace_object, 4, 3, NDR_AT(0, flags));

NDR_UNION(security_ace_object_ctr, "_security_ace_object_ctr", 4, Site::AceObjectContainer,
          NDR_ARM(0, object));

NDR_STRUCTURE(security_ace, 24, 3, NDR_AT(0, security_ace_type), NDR_AT(4, flags), NDR_AT(6, size),
              NDR_AT(8, access_mask), NDR_AT(12, trustee));

NDR_STRUCTURE(security_acl, 16, 3, NDR_AT(0, security_acl_revision), NDR_AT(4, size),
              NDR_AT(8, num_aces), NDR_AT(12, aces));

NDR_STRUCTURE(security_descriptor, 20, 3, NDR_AT(0, revision), NDR_AT(2, type), NDR_AT(4, ownersid),
              NDR_AT(8, groupsid), NDR_AT(12, sacl), NDR_AT(16, dacl));

NDR_STRUCTURE(sec_desc_buf, 8, 3, NDR_AT(0, sd_size), NDR_AT(4, sd));

NDR_STRUCTURE(security_token, 20, 3, NDR_AT(0, user_sid), NDR_AT(4, group_sid), NDR_AT(8, num_sids),
              NDR_AT(12, privilege_mask1), NDR_AT(16, privilege_mask2));

}  // namespace ndr
