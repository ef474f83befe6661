// The server service of a real server, called through the SMB client.

#include "smb/support/samba.h"

#include <gmock/gmock.h>

#include <map>

#include "primitives/byte_order.h"
#include "smb/ndr/pass.h"
#include "smb/ndr/pdu_headers.h"
#include "smb/ndr/services.h"
#include "smb/ndr/srvsvc.h"

namespace ndr {
namespace {

using test::Bytes;
using test::Pass;
using testing::Pair;

constexpr uint16_t kTransactPipe = 0x26;
constexpr uint8_t kOnlyFragment = 0x03;
constexpr uint8_t kLittleEndian = 0x10;
constexpr uint16_t kMaxFragment = 4280;
constexpr size_t kFragmentLengthOffset = 8;
constexpr uint32_t kShareEnum = 15;

rpcconn_common_header commonHeader(PacketType type) {
  return {.rpc_vers = 5,
          .ptype = uint8_t(type),
          .pfc_flags = kOnlyFragment,
          .packed_drep = {kLittleEndian},
          .call_id = 1};
}

rpc_p_syntax_id syntaxOf(std::string text, int32_t version) {
  std::erase(text, '-');
  rpc_p_syntax_id syntax{.if_version = uint32_t(version)};
  // The text of a UUID is its big-endian form.
  Pass in = Pass::receiving(test::fromHex(text));
  in.stream().byte_swap = true;
  EXPECT_TRUE(in.walk(syntax.if_uuid));
  return syntax;
}

class SambaServerService : public testing::Test {
 protected:
  void SetUp() override {
    client.connect(samba.address(), "IPC$", smb::ShareType::Ipc);
    const std::string_view name = service.pipe_name;
    pipe = client.open(std::u16string(name.begin(), name.end()));
    bind();
  }

  Pass exchange(const Pass& out) {
    Bytes pdu = out.bytes();
    primitives::storeLittle<uint16_t>(&pdu.at(kFragmentLengthOffset), uint16_t(pdu.size()));
    const auto reply =
        client.transact({.name = R"(\PIPE\)", .setup = {kTransactPipe, pipe}, .data = pdu});
    EXPECT_EQ(reply.error, smb::Error::None);
    return Pass::receiving(reply.data);
  }

  void bind() {
    rpcconn_bind_hdr request{commonHeader(PacketType::Bind), kMaxFragment, kMaxFragment};
    request.p_context_elem.n_context_elem = 1;
    request.p_context_elem.p_cont_elem[0] = {
        .n_transfer_syn = 1,
        .abstract_syntax = syntaxOf(service.interface_uuid, service.interface_version),
        .transfer_syntaxes = {syntaxOf(service.syntax_uuid, service.syntax_version)}};
    Pass out = Pass::sending();
    ASSERT_TRUE(out.walk(request));

    rpcconn_bind_ack_hdr ack{};
    Pass in = exchange(out);
    ASSERT_TRUE(in.walk(ack)) << in.failure();
    ASSERT_EQ(PacketType(ack.common_hdr.ptype), PacketType::BindAck);
    ASSERT_EQ(ack.p_result_list.p_results[0].result, 0);
    EXPECT_EQ(in.stream().cursor, ack.common_hdr.frag_length);
  }

  // The results live as long as the pass that is returned.
  Pass call(uint16_t operation, void* parameters) {
    rpcconn_request_hdr request{.common_hdr = commonHeader(PacketType::Request),
                                .opnum = operation};
    Pass out = Pass::sending();
    EXPECT_TRUE(out.walk(request) && out.walk(*service.interface_desc, parameters, operation));

    rpcconn_response_hdr response{};
    Pass in = exchange(out);
    EXPECT_TRUE(in.walk(response) && in.walk(*service.interface_desc, parameters, operation))
        << in.failure();
    EXPECT_EQ(PacketType(response.common_hdr.ptype), PacketType::Response);
    EXPECT_EQ(in.stream().cursor, response.common_hdr.frag_length);
    return in;
  }

  const rpc_service_entry& service = srvsvc_service;
  test::Samba samba;
  test::SmbRunning running;
  test::SmbClient client;
  uint16_t pipe = 0;
};

TEST_F(SambaServerService, ListsItsShares) {
  net_SHARE_INFO_1_result none{};
  net_NetShareEnum list{.servername = R"(\\SERVER)",
                        .level = 1,
                        .result = {1, {.bufptr1 = &none}},
                        .prefmaxlen = UINT32_MAX};
  const Pass results = call(kShareEnum, &list);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(list.status, 0u);

  const net_SHARE_INFO_1_result& found = *list.result.bufptr.bufptr1;
  std::map<std::string, std::string> remarks;
  for (const net_SHARE_INFO_1& share : std::span(found.entries, found.entriesread)) {
    remarks[share.shi1_netname] = share.shi1_remark;
  }
  EXPECT_THAT(remarks, testing::ElementsAre(Pair("IPC$", testing::StartsWith("IPC Service")),
                                            Pair("scans", "Scanned pages")));
  EXPECT_EQ(list.totalentries, 2u);
}

}  // namespace
}  // namespace ndr
