// What must hold for every description.

#include <gmock/gmock.h>

#include <map>

#include "smb/ndr/catalogue.h"
#include "smb/ndr/pass.h"
#include "smb/ndr/pdu_headers.h"
#include "smb/ndr/sample.h"
#include "smb/ndr/services.h"
#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wkssvc.h"

namespace ndr {
namespace {

using test::allDescriptions;
using test::Bytes;
using test::Pass;
using test::Sample;

constexpr uint8_t kCount = test::Sample::kCount;
constexpr size_t kMostArms = 10;

size_t wireSizeOf(const Row& row) {
  return (row.attrs & kPointer) ? 4 : row.type->wire_size * std::max<size_t>(row.fixed_count, 1);
}

TEST(Descriptions, AreAllThere) {
  std::map<Kind, int> counts;
  for (const ndr_type_desc* type : allDescriptions()) ++counts[type->kind];

  EXPECT_EQ(counts[Kind::Structure] + counts[Kind::Union], 18 + 86);
  EXPECT_EQ(counts[Kind::Operation], 16 + 2 + 39);
  EXPECT_EQ(counts[Kind::Interface], 4);
  EXPECT_STREQ(net_NetShareEnum_ru::desc.type_name, "_net_NetShareEnum__ru");
  EXPECT_STREQ(spoolss_SetPort::desc.type_name, "_spoolss_SetPort");
  EXPECT_EQ(srvsvc_service.interface_desc, &srvsvc_interface);
  EXPECT_EQ(spoolss_service.interface_desc, &spoolss_interface);
}

TEST(Descriptions, MembersAreInOrderAlignedAndFillTheirWireSize) {
  for (const ndr_type_desc* type : allDescriptions()) {
    if (type->kind != Kind::Structure && type->kind != Kind::Union) continue;
    SCOPED_TRACE(type->type_name);
    size_t end = 0;
    for (const Row& row : type->rows) {
      const size_t mask = (row.attrs & kPointer) ? 3 : row.type->alignment;
      const size_t start = type->kind == Kind::Union ? 0 : (end + mask) & ~mask;
      EXPECT_EQ(row.wire_offset, start) << row.label;
      EXPECT_LE(mask, type->alignment) << row.label;
      end = std::max(end, start + wireSizeOf(row));
    }
    EXPECT_EQ(end, type->wire_size);
  }
}

TEST(Descriptions, LocalSizesDifferFromWireSizesOnlyByWiderPointers) {
  int larger = 0;
  for (const ndr_type_desc* type : allDescriptions()) {
    if (type->kind == Kind::Operation || type == &rpcconn_bind_ack_hdr::desc) continue;
    EXPECT_GE(type->local_size, type->wire_size) << type->type_name;
    if (type->local_size > type->wire_size) ++larger;
  }
  const int types = 64;
  const int interfaces = 3;
  EXPECT_EQ(larger, sizeof(void*) == 4 ? 0 : types + interfaces);
  EXPECT_EQ(rpcconn_bind_ack_hdr::desc.local_size, 84);
}

void expectRoundTrip(const ndr_type_desc& type, const Sample& sample, Direction direction,
                     const Bytes& pdu) {
  Bytes received = test::emptyValue(type, kCount);
  Pass in = Pass::receiving(pdu, direction);
  ASSERT_TRUE(in.walk(type, received.data(), sample.selector())) << in.failure();
  EXPECT_EQ(in.stream().cursor, pdu.size());
  EXPECT_EQ(test::valuesOf(type, received.data(), direction, sample.selector()),
            test::valuesOf(type, sample.local(), direction, sample.selector()));
}

void expectEveryCutRefused(const ndr_type_desc& type, const Sample& sample, Direction direction,
                           const Bytes& pdu) {
  for (size_t size = 0; size < pdu.size(); ++size) {
    Bytes received = test::emptyValue(type, kCount);
    Pass in = Pass::receiving(std::span(pdu).first(size), direction);
    ASSERT_FALSE(in.walk(type, received.data(), sample.selector())) << size;
    ASSERT_EQ(in.failure(), "-3 at 1493") << size;
  }
}

// Marshals each description with each of its arms, and hands every different PDU to `check`.
void forEveryPdu(decltype(expectRoundTrip) check) {
  for (const ndr_type_desc* type : allDescriptions()) {
    if (type->kind == Kind::Interface) continue;
    std::vector<Bytes> seen;
    for (size_t variant = 0; variant < kMostArms; ++variant) {
      for (const Direction direction : {Direction::Request, Direction::Response}) {
        const Sample sample(*type, variant);
        Pass out = Pass::sending(direction);
        ASSERT_TRUE(out.walk(*type, sample.local(), sample.selector())) << type->type_name;
        if (std::ranges::count(seen, out.bytes()) != 0) continue;
        SCOPED_TRACE(type->type_name + (": " + test::toHex(out.bytes())));
        check(*type, sample, direction, seen.emplace_back(out.bytes()));
      }
    }
  }
}

TEST(Descriptions, EachComesBackAsItWasSent) { forEveryPdu(expectRoundTrip); }

TEST(Descriptions, EachIsRefusedWhereverItIsCut) { forEveryPdu(expectEveryCutRefused); }

}  // namespace
}  // namespace ndr
