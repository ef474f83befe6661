#include "smb/ndr/pdu_headers.h"

#include <algorithm>

#include "smb/ndr/reservation.h"
#include "smb/ndr/rows.h"
#include "smb/ndr/stream.h"

namespace ndr {
namespace {

// A bind acknowledgement is fixed up to here. The address and the result list follow.
constexpr uint16_t kAddressOffset = 26;

bool refuseAddress(const ndr_walk_ref& ref) { return fail(ref, Failure::BadString, Site::BindAck); }

// With its terminator. More than fits, if it has none.
uint16_t textLength(const rpc_port_any& address) {
  const uint8_t* text = address.port_spec;
  return uint16_t(std::find(text, std::end(address.port_spec), 0) - text + 1);
}

bool walkAddressAndResults(const ndr_walk_ref& ref, uint16_t length) {
  using Local = rpcconn_bind_ack_hdr;
  const uint16_t addressEnd = kAddressOffset + length;
  Row address = NDR_AT(kAddressOffset, sec_addr.port_spec);
  address.fixed_count = length;
  const Row results = NDR_AT(uint16_t(addressEnd + paddingAfter(addressEnd)), p_result_list);

  return reserve(*ref.owner_stream->queue_current, results.wire_offset + results.type->wire_size) &&
         walkRow(ref, address) && walkRow(ref, results);
}

bool walkBindAck(ndr_walk_ref& ref) {
  rpc_port_any& address = static_cast<rpcconn_bind_ack_hdr*>(ref.local_addr)->sec_addr;
  switch (ref.owner_stream->mode) {
    case Mode::Marshall:
      address.length = textLength(address);
      break;
    case Mode::Unmarshall:
      address = {};
      break;
    default:
      return fail(ref, Failure::BadMode, Site::BindAck);
  }
  if (!walkStructure(ref)) return false;
  if (address.length > sizeof address.port_spec) return refuseAddress(ref);
  if (!walkAddressAndResults(ref, address.length)) return false;
  return textLength(address) <= sizeof address.port_spec || refuseAddress(ref);
}

}  // namespace

NDR_STRUCTURE(ndr_dce_uuid, 16, 3, NDR_AT(0, time_low), NDR_AT(4, time_mid),
              NDR_AT(6, time_hi_and_version), NDR_AT(8, clock_seq_hi_and_reserved),
              NDR_AT(9, clock_seq_low), NDR_AT(10, node));

NDR_STRUCTURE(ndr_uuid, 16, 3, NDR_AT(0, data1), NDR_AT(4, data2), NDR_AT(6, data3),
              NDR_AT(8, data4));

NDR_STRUCTURE(rpc_representation_label, 4, 0, NDR_AT(0, intg_char_rep), NDR_AT(1, float_rep),
              NDR_AT(2, _spare));

NDR_STRUCTURE(rpcconn_common_header, 16, 3, NDR_AT(0, rpc_vers), NDR_AT(1, rpc_vers_minor),
              NDR_AT(2, ptype), NDR_AT(3, pfc_flags), NDR_AT(4, packed_drep),
              NDR_AT(8, frag_length), NDR_AT(10, auth_length), NDR_AT(12, call_id));

NDR_STRUCTURE(rpc_p_syntax_id, 20, 3, NDR_AT(0, if_uuid), NDR_AT(16, if_version));

NDR_STRUCTURE(rpc_p_cont_elem, 44, 3, NDR_AT(0, p_cont_id), NDR_AT(2, n_transfer_syn),
              NDR_AT(3, _reserved), NDR_AT(4, abstract_syntax), NDR_AT(24, transfer_syntaxes));

NDR_STRUCTURE(rpc_p_cont_list, 48, 3, NDR_AT(0, n_context_elem), NDR_AT(1, _reserved),
              NDR_AT(2, _reserved2), NDR_AT(4, p_cont_elem));

NDR_STRUCTURE(rpc_p_result, 24, 3, NDR_AT(0, result), NDR_AT(2, reason),
              NDR_AT(4, transfer_syntax));

NDR_STRUCTURE(rpc_p_result_list, 28, 3, NDR_AT(0, n_results), NDR_AT(1, reserved),
              NDR_AT(2, reserved2), NDR_AT(4, p_results));

NDR_STRUCTURE(rpc_port_any, 32, 1, NDR_AT(0, length), NDR_AT(2, port_spec));

NDR_STRUCTURE(rpcconn_bind_hdr, 72, 3, NDR_AT(0, common_hdr), NDR_AT(16, max_xmit_frag),
              NDR_AT(18, max_recv_frag), NDR_AT(20, assoc_group_id), NDR_AT(24, p_context_elem));

NDR_SAME_AS(rpcconn_alter_context_hdr, rpcconn_bind_hdr);

NDR_DESCRIBE(rpcconn_bind_ack_hdr, "_rpcconn_bind_ack_hdr",
             structureHead(kAddressOffset, 3, walkBindAck), NDR_AT(0, common_hdr),
             NDR_AT(16, max_xmit_frag), NDR_AT(18, max_recv_frag), NDR_AT(20, assoc_group_id),
             NDR_AT(24, sec_addr.length));

NDR_STRUCTURE(rpcconn_alter_context_rsp_hdr, 84, 3, NDR_AT(0, common_hdr),
              NDR_AT(16, max_xmit_frag), NDR_AT(18, max_recv_frag), NDR_AT(20, assoc_group_id),
              NDR_AT(24, sec_addr), NDR_AT(56, p_result_list));

NDR_STRUCTURE(rpcconn_request_hdr, 24, 3, NDR_AT(0, common_hdr), NDR_AT(16, alloc_hint),
              NDR_AT(20, p_cont_id), NDR_AT(22, opnum));

NDR_STRUCTURE(rpcconn_request_hdr_with_object, 40, 3, NDR_AT(0, common_hdr), NDR_AT(16, alloc_hint),
              NDR_AT(20, p_cont_id), NDR_AT(22, opnum), NDR_AT(24, object));

NDR_STRUCTURE(rpcconn_response_hdr, 24, 3, NDR_AT(0, common_hdr), NDR_AT(16, alloc_hint),
              NDR_AT(20, p_cont_id), NDR_AT(22, cancel_count), NDR_AT(23, reserved));

NDR_STRUCTURE(rpcconn_fault_hdr, 32, 3, NDR_AT(0, common_hdr), NDR_AT(16, alloc_hint),
              NDR_AT(20, p_cont_id), NDR_AT(22, cancel_count), NDR_AT(23, reserved),
              NDR_AT(24, status), NDR_AT(28, reserved2));

constexpr Row kHeaders[] = {
    choice<rpcconn_request_hdr>(PacketType::Request, "request_hdr"),
    choice<rpcconn_response_hdr>(PacketType::Response, "response_hdr"),
    choice<rpcconn_fault_hdr>(PacketType::Fault, "fault_hdr"),
    choice<rpcconn_bind_hdr>(PacketType::Bind, "bind_hdr"),
    choice<rpcconn_bind_ack_hdr>(PacketType::BindAck, "bind_ack_hdr"),
    choice<rpcconn_alter_context_hdr>(PacketType::AlterContext, "alter_context_hdr"),
    choice<rpcconn_alter_context_rsp_hdr>(PacketType::AlterContextResponse,
                                          "alter_context_rsp_hdr"),
    choice<rpcconn_request_hdr_with_object>(PacketType::RequestWithObject, "request_hdr_with"),
    choice<rpcconn_common_header>(PacketType::CommonHeader, "common_hdr"),
};

constinit const ndr_type_desc rpcconn_hdr =
    interfaceOf("_rpcconn_hdr", 84, Site::PacketType, kHeaders);

}  // namespace ndr
