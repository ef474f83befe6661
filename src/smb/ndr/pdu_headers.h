// The headers of connection-oriented DCE/RPC PDUs.
#pragma once

#include <cstdint>

#include "smb/ndr/type_desc.h"

namespace ndr {

enum class PacketType : uint32_t {
  Request = 0,
  Response = 2,
  Fault = 3,
  Bind = 11,
  BindAck = 12,
  AlterContext = 14,
  AlterContextResponse = 15,
  // Ours, never sent: a request that names an object, and the start of any PDU.
  RequestWithObject = 998,
  CommonHeader = 999,
};

// Its selector is a PacketType, and its local value the header of that type.
extern const ndr_type_desc rpcconn_hdr;

struct ndr_dce_uuid {
  uint32_t time_low;
  uint16_t time_mid;
  uint16_t time_hi_and_version;
  uint8_t clock_seq_hi_and_reserved;
  uint8_t clock_seq_low;
  uint8_t node[6];
  static const ndr_type_desc desc;
};

struct ndr_uuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  static const ndr_type_desc desc;
};

struct rpc_representation_label {
  uint8_t intg_char_rep;
  uint8_t float_rep;
  uint8_t _spare[2];
  static const ndr_type_desc desc;
};

struct rpcconn_common_header {
  uint8_t rpc_vers;
  uint8_t rpc_vers_minor;
  uint8_t ptype;
  uint8_t pfc_flags;
  rpc_representation_label packed_drep;
  uint16_t frag_length;
  uint16_t auth_length;
  uint32_t call_id;
  static const ndr_type_desc desc;
};

struct rpc_p_syntax_id {
  ndr_uuid if_uuid;
  uint32_t if_version;
  static const ndr_type_desc desc;
};

// This and the two lists below carry one element, whatever their counts say.
struct rpc_p_cont_elem {
  uint16_t p_cont_id;
  uint8_t n_transfer_syn;
  uint8_t _reserved;
  rpc_p_syntax_id abstract_syntax;
  rpc_p_syntax_id transfer_syntaxes[1];
  static const ndr_type_desc desc;
};

struct rpc_p_cont_list {
  uint8_t n_context_elem;
  uint8_t _reserved;
  uint16_t _reserved2;
  rpc_p_cont_elem p_cont_elem[1];
  static const ndr_type_desc desc;
};

struct rpc_p_result {
  uint16_t result;
  uint16_t reason;
  rpc_p_syntax_id transfer_syntax;
  static const ndr_type_desc desc;
};

struct rpc_p_result_list {
  uint8_t n_results;
  uint8_t reserved;
  uint16_t reserved2;
  rpc_p_result p_results[1];
  static const ndr_type_desc desc;
};

struct rpc_port_any {
  uint16_t length;
  uint8_t port_spec[30];
  static const ndr_type_desc desc;
};

struct rpcconn_bind_hdr {
  rpcconn_common_header common_hdr;
  uint16_t max_xmit_frag;
  uint16_t max_recv_frag;
  uint32_t assoc_group_id;
  rpc_p_cont_list p_context_elem;
  static const ndr_type_desc desc;
};

struct rpcconn_alter_context_hdr : rpcconn_bind_hdr {
  static const ndr_type_desc desc;
};

// On the wire the address takes only its length, which marshalling sets from the text. An address
// that does not fit in port_spec with its terminator is refused.
struct rpcconn_bind_ack_hdr {
  rpcconn_common_header common_hdr;
  uint16_t max_xmit_frag;
  uint16_t max_recv_frag;
  uint32_t assoc_group_id;
  rpc_port_any sec_addr;
  rpc_p_result_list p_result_list;
  static const ndr_type_desc desc;
};

struct rpcconn_alter_context_rsp_hdr {
  rpcconn_common_header common_hdr;
  uint16_t max_xmit_frag;
  uint16_t max_recv_frag;
  uint32_t assoc_group_id;
  rpc_port_any sec_addr;
  rpc_p_result_list p_result_list;
  static const ndr_type_desc desc;
};

struct rpcconn_request_hdr {
  rpcconn_common_header common_hdr;
  uint32_t alloc_hint;
  uint16_t p_cont_id;
  uint16_t opnum;
  static const ndr_type_desc desc;
};

struct rpcconn_request_hdr_with_object {
  rpcconn_common_header common_hdr;
  uint32_t alloc_hint;
  uint16_t p_cont_id;
  uint16_t opnum;
  ndr_uuid object;
  static const ndr_type_desc desc;
};

struct rpcconn_response_hdr {
  rpcconn_common_header common_hdr;
  uint32_t alloc_hint;
  uint16_t p_cont_id;
  uint8_t cancel_count;
  uint8_t reserved;
  static const ndr_type_desc desc;
};

struct rpcconn_fault_hdr {
  rpcconn_common_header common_hdr;
  uint32_t alloc_hint;
  uint16_t p_cont_id;
  uint8_t cancel_count;
  uint8_t reserved;
  uint32_t status;
  uint8_t reserved2[4];
  static const ndr_type_desc desc;
};

}  // namespace ndr
