// Impacket reads our requests and writes the replies that we read.

#include <gmock/gmock.h>

#include <sstream>

#include "smb/ndr/pass.h"
#include "smb/ndr/pdu_headers.h"
#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wkssvc.h"
#include "support/child_process.h"

namespace ndr {
namespace {

using test::Pass;
using testing::ElementsAre;
using Lines = std::vector<std::string>;

constexpr ndr_uuid kSpoolerUuid{
    0x12345678, 0x1234, 0xabcd, {0xef, 0, 1, 0x23, 0x45, 0x67, 0x89, 0xab}};
constexpr ndr_uuid kSyntaxUuid{
    0x8a885d04, 0x1ceb, 0x11c9, {0x9f, 0xe8, 8, 0, 0x2b, 0x10, 0x48, 0x60}};
constexpr spoolss_handle kHandle{
    0x04030201, 0x08070605, {0x0a09, 0x0c0b}, {13, 14, 15, 16, 17, 18, 19, 20}};

Lines askPeer(const char* verb, const char* message, const std::string& argument) {
  const auto outcome = test::run({"/usr/bin/python3", IMPACKET_PEER, verb, message, argument});
  if (outcome.status != 0) throw std::runtime_error(outcome.output);
  Lines lines;
  std::istringstream output(outcome.output);
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  return lines;
}

// What the peer finds in our message, joined by spaces. A call starts with its operation number.
template <typename Block>
std::string peerReads(const char* message, const ndr_type_desc& interface, uint32_t selector,
                      Block block) {
  Pass out = Pass::sending();
  EXPECT_TRUE(out.walk(interface, &block, selector)) << out.failure();
  std::string text;
  for (const auto& line : askPeer("read", message, test::toHex(out.bytes()))) text += ' ' + line;
  return text.substr(1);
}

// Returns the values that the peer says it has written.
Lines readFromPeer(const char* message, uint32_t level, const ndr_type_desc& interface,
                   uint32_t selector, void* local, std::optional<Pass>& in) {
  Lines lines = askPeer("write", message, std::to_string(level));
  in = Pass::receiving(test::fromHex(lines.at(0)));
  EXPECT_TRUE(in->walk(interface, local, selector)) << in->failure();
  EXPECT_EQ(in->stream().cursor, in->stream().capacity);
  return {lines.begin() + 1, lines.end()};
}

// For messages without pointers.
template <typename Block>
Block peerWrites(const char* message, const ndr_type_desc& interface, uint32_t selector) {
  Block block{};
  std::optional<Pass> in;
  readFromPeer(message, 0, interface, selector, &block, in);
  return block;
}

void expectEqualReplies(const char* message, const ndr_type_desc& interface, uint32_t operation,
                        const std::vector<uint32_t>& levels) {
  for (const uint32_t level : levels) {
    SCOPED_TRACE(level);
    test::Bytes block(interface.local_size);
    std::optional<Pass> in;
    Lines written = readFromPeer(message, level, interface, operation, block.data(), in);
    // The one null pointer, that of a share's security descriptor, is a plain word to us.
    std::ranges::replace(written, std::string("null"), std::string("0"));
    EXPECT_EQ(test::valuesOf(interface, block.data(), Direction::Response, operation), written);
  }
}

TEST(Impacket, ReadsOurHeaders) {
  const rpcconn_bind_hdr bind{{5, 0, 11, 3, {0x10}, 72, 0, 6},
                              4280,
                              5840,
                              77,
                              {1, 0, 0, {{9, 1, 0, {kSpoolerUuid, 1}, {{kSyntaxUuid, 2}}}}}};
  const char* bindValues =
      "5 0 11 3 16 72 0 6 4280 5840 77 1 9 1 12345678-1234-abcd-ef00-0123456789ab 1.0 "
      "8a885d04-1ceb-11c9-9fe8-08002b104860 2.0";
  EXPECT_EQ(peerReads("bind", rpcconn_hdr, 11, bind), bindValues);
  EXPECT_EQ(peerReads("bind", rpcconn_hdr, 14, rpcconn_alter_context_hdr{bind}), bindValues);

  EXPECT_EQ(peerReads("request", rpcconn_hdr, 0,
                      rpcconn_request_hdr{{5, 0, 0, 3, {0x10}, 24, 0, 7}, 100, 9, 15}),
            "5 0 0 3 16 24 0 7 100 9 15");
  const rpcconn_request_hdr_with_object withObject{
      {5, 0, 0, 0x83, {0x10}, 40, 0, 7}, 100, 9, 15, kSpoolerUuid};
  EXPECT_EQ(peerReads("request", rpcconn_hdr, 998, withObject),
            "5 0 0 131 16 40 0 7 100 9 15 12345678-1234-abcd-ef00-0123456789ab");
}

TEST(Impacket, WritesHeadersThatWeRead) {
  const auto response = peerWrites<rpcconn_response_hdr>("response", rpcconn_hdr, 2);
  EXPECT_EQ(response.common_hdr.ptype, 2);
  EXPECT_EQ(response.common_hdr.frag_length, 24);
  EXPECT_EQ(response.common_hdr.call_id, 7u);
  EXPECT_EQ(response.alloc_hint, 8u);
  EXPECT_EQ(response.p_cont_id, 9);
  EXPECT_EQ(response.cancel_count, 1);

  EXPECT_EQ(peerWrites<rpcconn_fault_hdr>("fault", rpcconn_hdr, 3).status, 0x1C010002u);

  const auto ack = peerWrites<rpcconn_bind_ack_hdr>("bind_ack", rpcconn_hdr, 12);
  const rpc_p_result& result = ack.p_result_list.p_results[0];
  EXPECT_EQ(ack.max_xmit_frag, 4280);
  EXPECT_EQ(ack.max_recv_frag, 5840);
  EXPECT_EQ(ack.assoc_group_id, 77u);
  EXPECT_STREQ(reinterpret_cast<const char*>(ack.sec_addr.port_spec), "135");
  EXPECT_EQ(result.result, 2);
  EXPECT_EQ(result.reason, 1);
  EXPECT_EQ(result.transfer_syntax.if_uuid.data2, kSyntaxUuid.data2);
  EXPECT_EQ(result.transfer_syntax.if_version, 2u);
}

TEST(Impacket, AgreesOnShareEnumeration) {
  net_SHARE_INFO_1_result none{};
  uint32_t resume = 6;
  const net_NetShareEnum call{"host", 1, {1, {.bufptr1 = &none}}, 4096, 0, &resume};
  EXPECT_EQ(peerReads("NetrShareEnum", srvsvc_interface, 15, call), "15 host 1 1 0 null 4096 6");
  expectEqualReplies("NetrShareEnum", srvsvc_interface, 15, {0, 1, 2, 501, 502});
}

TEST(Impacket, AgreesOnShareInformation) {
  EXPECT_EQ(peerReads("NetrShareGetInfo", srvsvc_interface, 16,
                      net_NetShareGetInfo{nullptr, "caf\u00e9", 2}),
            "16 null caf\u00e9 2");
  expectEqualReplies("NetrShareGetInfo", srvsvc_interface, 16, {0, 1, 2, 502, 1005});
}

TEST(Impacket, AgreesOnServerInformation) {
  EXPECT_EQ(peerReads("NetrServerGetInfo", srvsvc_interface, 21, net_NetServerGetInfo{"host", 101}),
            "21 host 101");
  expectEqualReplies("NetrServerGetInfo", srvsvc_interface, 21, {100, 101, 102});
}

TEST(Impacket, AgreesOnWorkstationInformation) {
  EXPECT_EQ(peerReads("NetrWkstaGetInfo", wkssvc_interface, 0, net_NetWkstaGetInfo{"host", 100}),
            "0 host 100");
  expectEqualReplies("NetrWkstaGetInfo", wkssvc_interface, 0, {100, 101, 102, 502});
}

TEST(Impacket, AgreesOnOpeningAndClosingAPrinter) {
  uint8_t mode[] = {7, 8, 9};
  const spoolss_OpenPrinter open{"laser1", {}, "RAW", {3, mode}, 8};
  EXPECT_EQ(peerReads("RpcOpenPrinter", spoolss_interface, 1, open), "1 laser1 RAW 3 7 8 9 8");
  EXPECT_EQ(peerReads("RpcClosePrinter", spoolss_interface, 29, spoolss_ClosePrinter{kHandle}),
            "29 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");

  const auto valuesOf = [](const spoolss_handle& handle) {
    return test::valuesOf(spoolss_handle::desc, &handle, Direction::Response);
  };
  const auto opened = peerWrites<spoolss_OpenPrinter>("RpcOpenPrinter", spoolss_interface, 1);
  const auto closed = peerWrites<spoolss_ClosePrinter>("RpcClosePrinter", spoolss_interface, 29);
  EXPECT_EQ(valuesOf(opened.handle), valuesOf(kHandle));
  EXPECT_EQ(valuesOf(closed.result_handle), valuesOf(kHandle));
  EXPECT_THAT((std::array{opened.status, closed.status}), ElementsAre(234, 234));
}

}  // namespace
}  // namespace ndr
