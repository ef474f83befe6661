// Security identifiers, access-control lists, descriptors and tokens.
//
// These are not the published formats: some widths differ, and a pointer leads to one element
// whatever the count beside it says. Each union has one arm, at selector 0.
#pragma once

#include <cstdint>

#include "smb/ndr/type_desc.h"

namespace ndr {

struct GUID {
  uint32_t time_low;
  uint16_t time_mid;
  uint16_t time_hi_and_version;
  uint8_t clock_seq[2];
  uint8_t node[6];
  static const ndr_type_desc desc;
};

struct dom_sid {
  uint8_t sid_rev_num;
  uint8_t num_auths;
  uint8_t id_auth[6];
  uint32_t* sub_auths;
  static const ndr_type_desc desc;
};

union security_ace_object_type {
  GUID type;
  static const ndr_type_desc desc;
};

union security_ace_object_inherited_type {
  GUID inherited_type;
  static const ndr_type_desc desc;
};

struct security_ace_object {
  uint32_t flags;
  static const ndr_type_desc desc;
};

union security_ace_object_ctr {
  security_ace_object object;
  static const ndr_type_desc desc;
};

struct security_ace {
  uint32_t security_ace_type;
  uint8_t flags;
  uint16_t size;
  uint32_t access_mask;
  dom_sid trustee;
  static const ndr_type_desc desc;
};

struct security_acl {
  uint32_t security_acl_revision;
  uint16_t size;
  uint32_t num_aces;
  security_ace* aces;
  static const ndr_type_desc desc;
};

struct security_descriptor {
  uint16_t revision;
  uint16_t type;
  uint32_t ownersid;
  uint32_t groupsid;
  uint32_t sacl;
  uint32_t dacl;
  static const ndr_type_desc desc;
};

struct sec_desc_buf {
  uint32_t sd_size;
  security_descriptor* sd;
  static const ndr_type_desc desc;
};

struct security_token {
  dom_sid* user_sid;
  dom_sid* group_sid;
  uint32_t num_sids;
  uint32_t privilege_mask1;
  uint32_t privilege_mask2;
  static const ndr_type_desc desc;
};

}  // namespace ndr
