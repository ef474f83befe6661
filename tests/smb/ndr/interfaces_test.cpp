// Messages written by hand, above all where the descriptions leave the published interfaces.

#include <gmock/gmock.h>

#include "smb/ndr/pdu_headers.h"
#include "smb/ndr/security.h"
#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wire_matchers.h"
#include "smb/ndr/wkssvc.h"

namespace ndr {
namespace {

using test::fromHex;
using test::HasSent;
using test::Pass;
using testing::ElementsAre;

constexpr spoolss_handle kHandle{1, 2, {3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}};
const std::string kHandleBytes = "01000000 02000000 0300 0400 05060708090a0b0c ";
const std::string kTextA = " 02000000 00000000 02000000 6100 0000 ";
const std::string kTextB = " 02000000 00000000 02000000 6200 0000 ";

template <typename Block>
Pass request(const ndr_type_desc& interface, uint32_t operation, Block block) {
  Pass out = Pass::sending();
  EXPECT_TRUE(out.walk(interface, &block, operation)) << out.failure();
  return out;
}

template <typename T>
Pass sent(T value, Direction direction = Direction::Response) {
  Pass out = Pass::sending(direction);
  EXPECT_TRUE(out.walk(value)) << out.failure();
  return out;
}

TEST(Interfaces, BigEndianShareListIsRead) {
  Pass in =
      Pass::receiving(fromHex("05000203 00000000 0084 0000 00000007  0000006c 0001 00 00"
                              "00000001 00000001 00020000  00000002 00020004"
                              "00000002  00020008 80000003 0002000c  00020010 00000001 00000000"
                              "00000002 00000000 00000002 0061 0000"
                              "00000002 00000000 00000002 20ac 0000"
                              "00000001 00000000 00000001 0063 ffff"
                              "00000002 00000000 000000ea"));
  in.stream().byte_swap = true;
  rpcconn_response_hdr header{};
  net_NetShareEnum call{};
  ASSERT_TRUE(in.walk(rpcconn_hdr, &header, 2) && in.walk(srvsvc_interface, &call, 15));

  EXPECT_EQ(header.common_hdr.frag_length, in.stream().cursor);
  EXPECT_EQ(header.common_hdr.call_id, 7u);
  ASSERT_EQ(call.result.level, 1u);
  ASSERT_EQ(call.result.bufptr.bufptr1->entriesread, 2u);
  const net_SHARE_INFO_1* shares = call.result.bufptr.bufptr1->entries;
  EXPECT_STREQ(shares[0].shi1_netname, "a");
  EXPECT_EQ(shares[0].shi1_type, 0x80000003);
  EXPECT_STREQ(shares[0].shi1_remark, "\u20ac");
  EXPECT_STREQ(shares[1].shi1_netname, "c");
  EXPECT_EQ(shares[1].shi1_remark, nullptr);
  EXPECT_EQ(call.totalentries, 2u);
  EXPECT_EQ(call.status, 234u);
}

TEST(Interfaces, SelectorWithoutAnArmFails) {
  const struct {
    const ndr_type_desc& type;
    std::vector<uint32_t> selectors;
    const char* failure;
  } cases[] = {
      {rpcconn_hdr, {1, 13}, "-8 at 778"},
      {srvsvc_interface, {0, 10, 41}, "-8 at 2749"},
      {wkssvc_interface, {1}, "-8 at 3353"},
      {spoolss_interface, {0, 2, 4, 5, 72}, "-8 at 3375"},
      {net_NetShareAddInfo_u::desc, {0, 1}, "-8 at 2217"},
      {security_ace_object_type::desc, {1}, "-8 at 157"},
      {security_ace_object_inherited_type::desc, {1}, "-8 at 200"},
      {security_ace_object_ctr::desc, {1}, "-8 at 281"},
  };
  for (const auto& each : cases) {
    for (const uint32_t selector : each.selectors) {
      test::Bytes local(each.type.local_size);
      Pass out = Pass::sending();
      EXPECT_FALSE(out.walk(each.type, local.data(), selector));
      EXPECT_EQ(out.failure(), each.failure);
    }
  }
}

TEST(Interfaces, UnknownLevelTakesAPointerToOneCharacter) {
  char letter = 'x';
  EXPECT_THAT(sent(net_NetShareEnum_result{3, {.null_arm = nullptr}}),
              HasSent("03000000 00000000"));
  EXPECT_THAT(sent(net_NetWkstaTransportInfo{0, 1, {.null_arm = &letter}}),
              HasSent("00000000 01000000 00000200 78"));
}

TEST(Interfaces, ShortOperationsCarryOnlyTheirListedParameters) {
  const net_NetShareSetInfo setInfo{nullptr, "a", 2, 7, 8, 9};
  const net_NetGetFileSecurity getSecurity{nullptr, "a", "b", 4, 5, 6};
  const std::string fileSecurity = "00000000 00000200" + kTextA + kTextB + "04000000";

  EXPECT_THAT(request(srvsvc_interface, 17, setInfo), HasSent("00000000" + kTextA + "02000000"));
  EXPECT_THAT(sent(setInfo), HasSent("07000000 08000000 09000000"));
  EXPECT_THAT(request(srvsvc_interface, 18, net_NetShareDel{"a", "b"}),
              HasSent("00000200" + kTextA + kTextB));
  EXPECT_THAT(request(srvsvc_interface, 39, getSecurity), HasSent(fileSecurity));
  EXPECT_THAT(sent(getSecurity), HasSent("05000000 06000000"));
  EXPECT_THAT(request(srvsvc_interface, 40, net_NetSetFileSecurity{nullptr, "a", "b", 4}),
              HasSent(fileSecurity));

  EXPECT_THAT(request(spoolss_interface, 6, spoolss_DeletePrinter{3}), HasSent("03000000"));
  EXPECT_THAT(request(spoolss_interface, 30, spoolss_AddForm{{kHandle}}), HasSent(kHandleBytes));
  EXPECT_THAT(request(spoolss_interface, 36, spoolss_EnumMonitor{{"a", 2}}),
              HasSent("00000200" + kTextA + "02000000"));
  EXPECT_THAT(request(spoolss_interface, 71, spoolss_SetPort{{"a"}}), HasSent("00000200" + kTextA));
  EXPECT_THAT(request(spoolss_interface, 69, spoolss_OpenPrinterEx{"a", kHandle, "b"}),
              HasSent("00000200" + kTextA + "04000200" + kTextB));
}

TEST(Interfaces, WordsInPlaceOfPointersHaveNoReferent) {
  EXPECT_THAT(request(srvsvc_interface, 9, net_NetFileEnum{nullptr, 1, 2, {3, 3}, 4}),
              HasSent("00000000 01000000 02000000 03000000 03000000 00000000 04000000 00000000"));
  EXPECT_THAT(request(srvsvc_interface, 12, net_NetSessionEnum{nullptr, 5, 6, 0, {}, 4}),
              HasSent("00000000 05000000 06000000 00000000 00000000 00000000 04000000 00000000"));
  EXPECT_THAT(sent(net_SHARE_INFO_502{.shi502_security_descriptor = 9}),
              HasSent(std::string(2 * 36, '0') + "09000000"));
  EXPECT_THAT(request(spoolss_interface, 24, spoolss_AddJob{kHandle, 1, 2, 3}),
              HasSent(kHandleBytes + "01000000 02000000 03000000"));
}

TEST(Interfaces, SpoolerCountsGoWhereTheyAreListed) {
  uint8_t data[] = {0xA, 0xB, 0xC};
  EXPECT_THAT(request(spoolss_interface, 19, spoolss_WritePrinter{kHandle, 3, data}),
              HasSent(kHandleBytes + "03000000 03000000 0a0b0c"));
  EXPECT_THAT(request(spoolss_interface, 34, spoolss_EnumForms{kHandle, 1, 3, data}),
              HasSent(kHandleBytes + "01000000 03000000 00000200 03000000 0a0b0c"));
  EXPECT_THAT(request(spoolss_interface, 8, spoolss_GetPrinter{kHandle, 2, data, 3}),
              HasSent(kHandleBytes + "02000000 00000200 03000000 0a0b0c00 03000000"));
}

TEST(Interfaces, PrinterDataIsCountedByItsRequest) {
  const test::Bytes response = fromHex("04000000 02000000 0a0b 0000 02000000 00000000");
  spoolss_GetPrinterData call{.Size = 2};
  Pass in = Pass::receiving(response);
  ASSERT_TRUE(in.walk(spoolss_interface, &call, 26));
  EXPECT_THAT(std::vector(call.Buf, call.Buf + 2), ElementsAre(0xA, 0xB));

  call.Size = 1;
  Pass other = Pass::receiving(response);
  EXPECT_FALSE(other.walk(spoolss_interface, &call, 26));
  EXPECT_EQ(other.failure(), "-10 at 896");
}

TEST(Interfaces, EveryPrinterLevelTakesTheSizeOfTheLargest) {
  EXPECT_THAT(sent(spoolss_GetPrinter_result{7, {.info7 = {1, 2}}}),
              HasSent("07000000 01000000 02000000" + std::string(2 * 116, '0')));
}

TEST(Interfaces, SecurityListsCarryOneElementWhateverTheirCountsSay) {
  uint32_t authority = 0x20;
  security_ace ace{1, 2, 3, 4, {1, 5, {0, 0, 0, 0, 0, 5}, &authority}};
  security_descriptor descriptor{1, 0x8004, 2, 3, 4, 5};

  EXPECT_THAT(sent(security_acl{2, 0x30, 7, &ace}),
              HasSent("02000000 3000 0000 07000000 00000200"
                      "01000000 02 00 0300 04000000 0105 000000000005 04000200  20000000"));
  EXPECT_THAT(sent(sec_desc_buf{20, &descriptor}),
              HasSent("14000000 00000200  0100 0480 02000000 03000000 04000000 05000000"));
}

}  // namespace
}  // namespace ndr
