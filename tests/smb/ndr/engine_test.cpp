#include <gmock/gmock.h>

#include "smb/ndr/reservation.h"
#include "smb/ndr/rows.h"
#include "smb/ndr/security.h"
#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wire_matchers.h"

namespace ndr {
namespace {

using test::fromHex;
using test::HasSent;
using test::Pass;
using testing::ElementsAre;

// No interface has a conformant construct. This one's elements are larger here than on the wire.
struct Names {
  uint32_t count;
  net_SHARE_INFO_0 names[2];
};

using Local = Names;
constexpr Row kCountRow = NDR_AT(0, count);
constexpr Row kNamesRow = NDR_AT(4, names).countedBy(NDR_FIELD(count));
constexpr Row kNamesRows[] = {kCountRow, kNamesRow};

ndr_type_desc constructOf(std::span<const Row> rows) {
  ndr_type_desc type = structureHead(4, 3);
  type.wire_element_size = 4;
  type.local_size = offsetof(Names, names);
  type.local_element_size = sizeof(net_SHARE_INFO_0);
  type.rows = rows;
  return type;
}

template <typename T>
bool walkReferent(Pass& pass, const ndr_type_desc& type, T*& pointer) {
  return ndr_walk_top(pass.refer(type, &pointer, kReference));
}

TEST(Engine, ReferentsFollowDepthFirstAndIdentifiersAreCounted) {
  uint32_t authority = 0xAAAAAAAA;
  dom_sid user{1, 1, {0, 0, 0, 0, 0, 5}, &authority};
  dom_sid group{2, 0, {0, 0, 0, 0, 0, 6}, nullptr};
  security_token token{&user, &group, 2, 3, 4};
  const char* expected =
      "00000200 04000200 02000000 03000000 04000000"
      "0101 000000000005 08000200  aaaaaaaa"
      "0200 000000000006 00000000";

  Pass out = Pass::sending();
  ASSERT_TRUE(out.walk(token));
  EXPECT_THAT(out, HasSent(expected));

  out.stream().methods->reset(out.stream());
  ASSERT_TRUE(out.walk(token));
  EXPECT_THAT(out, HasSent(expected));
}

TEST(Engine, ZeroIdentifierClearsTheWholeLocalPointer) {
  security_descriptor stale{};
  sec_desc_buf buffer{1, &stale};
  Pass in = Pass::receiving(fromHex("07000000 00000000"));

  ASSERT_TRUE(in.walk(buffer));
  EXPECT_EQ(buffer.sd_size, 7u);
  EXPECT_EQ(buffer.sd, nullptr);
}

TEST(Engine, BytesThatNoMemberWritesAreZeroInAReusedBuffer) {
  Pass out = Pass::sending();
  spoolss_GetPrinter0 ones;
  std::memset(&ones, 0xFF, sizeof ones);
  ASSERT_TRUE(out.walk(ones));
  out.stream().methods->reset(out.stream());

  uint8_t mode = 0xAB;
  spoolssDevmodeContainer container{1, &mode};
  security_ace_object next{9};
  ASSERT_TRUE(out.walk(container) && out.walk(next));
  EXPECT_THAT(out, HasSent("01 000000 00000200  01000000 ab  000000 09000000"));
}

TEST(Engine, OuterValuesAlignToFourUnlessTheyAskForTheirOwnAlignment) {
  uint8_t byte = 1;
  uint16_t halves[] = {2, 3, 4};
  uint64_t wide = 5;
  for (const bool natural : {false, true}) {
    Pass out = Pass::sending();
    for (ndr_walk_ref ref :
         {out.refer(_uint8_t, &byte, kPlain), out.refer(_uint16_t, halves, kFixedArray),
          out.refer(_uint8_t, &byte, kPlain), out.refer(_uint8_t, &byte, kPlain),
          out.refer(_uint64_t, &wide, kPlain)}) {
      ref.fixed_count = 3;
      ref.natural_align = natural;
      ASSERT_TRUE(ndr_walk_top(ref));
    }
    EXPECT_THAT(out, HasSent(natural ? "0100 020003000400 01 01 000000000000 0500000000000000"
                                     : "01000000 0200030004000000 01000000 01000000"
                                       "0500000000000000"));
  }
}

TEST(Engine, EmptyArrayArrivesAsANonNullPointer) {
  net_SHARE_INFO_1_result result{};
  Pass in = Pass::receiving(fromHex("00000000 00000200 00000000"));

  ASSERT_TRUE(in.walk(result));
  EXPECT_NE(result.entries, nullptr);
}

TEST(Engine, NullReferenceIsSentOnlyAsAnEmptyArray) {
  net_NetShareDel withoutName{};
  spoolss_WritePrinter withoutData{.BufCount = 1};
  Pass out = Pass::sending();
  EXPECT_FALSE(out.walk(withoutName));
  EXPECT_EQ(out.failure(), "-21 at 1595");

  Pass second = Pass::sending();
  EXPECT_FALSE(second.walk(withoutData));
  EXPECT_EQ(second.failure(), "-21 at 1595");

  withoutData.BufCount = 0;
  Pass third = Pass::sending();
  ASSERT_TRUE(third.walk(withoutData));
  EXPECT_EQ(third.bytes(), test::Bytes(20 + 4 + 4));
}

TEST(Engine, HostileCountsFailWithoutALargeAllocation) {
  const std::pair<const char*, const char*> cases[] = {
      {"02000000 00000200 01000000 00000000 00000000", "-10 at 896"},
      {"00000000 00000200 01000000 00000000", "-10 at 896"},
      {"00000001 00000200 00000001 00000000", "-3 at 1493"},
      // The size wraps to 8 in 32 bits; and the end of the reservation to 0.
      {"01000040 00000200 01000040 00000000", "-3 at 1493"},
      {"fdffff3f 00000200 fdffff3f 00000000", "-3 at 1493"},
  };
  for (const auto& [pdu, failure] : cases) {
    net_SHARE_INFO_0_result result{};
    Pass in = Pass::receiving(fromHex(pdu));
    EXPECT_FALSE(in.walk(result));
    EXPECT_EQ(in.failure(), failure) << pdu;
    EXPECT_LT(in.allocated(), 1000u) << pdu;
  }
}

TEST(Engine, ArrayTooLargeForTheBufferIsNotSent) {
  net_SHARE_INFO_0 entry{};
  for (const uint32_t count : {0x01000000u, 0x40000001u}) {
    net_SHARE_INFO_0_result result{count, &entry};
    Pass out = Pass::sending();
    EXPECT_FALSE(out.walk(result));
    EXPECT_EQ(out.failure(), "-4 at 1485");
  }
}

TEST(Engine, ConstructCarriesItsCountAheadOfItself) {
  const ndr_type_desc type = constructOf(kNamesRows);
  Names names{2, {{nullptr}, {"b"}}};
  Names* sent = &names;
  Pass out = Pass::sending();
  ASSERT_TRUE(walkReferent(out, type, sent));
  EXPECT_THAT(out, HasSent("02000000 02000000 00000000 00000200"
                           "02000000 00000000 02000000 6200 0000"));

  Names* received = nullptr;
  Pass in = Pass::receiving(out.bytes());
  ASSERT_TRUE(walkReferent(in, type, received));
  EXPECT_EQ(received->count, 2u);
  EXPECT_EQ(received->names[0].shi0_netname, nullptr);
  EXPECT_STREQ(received->names[1].shi0_netname, "b");
}

TEST(Engine, ConstructNeedsOneConformanceThatMatchesItsCount) {
  const struct {
    std::vector<Row> rows;
    const char* pdu;
    const char* failure;
  } cases[] = {
      {{kCountRow, kNamesRow}, "01000000 02000000 00000000 00000000", "-10 at 1126"},
      {{kCountRow, kNamesRow}, "00000040 00000040 00000000", "-3 at 1493"},
      {{kCountRow}, "01000000 01000000 00000000", "-11 at 1065"},
      {{kCountRow, kNamesRow, kNamesRow}, "01000000 01000000 00000000", "-13 at 1094"},
  };
  for (const auto& each : cases) {
    Names* received = nullptr;
    Pass in = Pass::receiving(fromHex(each.pdu));
    EXPECT_FALSE(walkReferent(in, constructOf(each.rows), received));
    EXPECT_EQ(in.failure(), each.failure);
    EXPECT_LT(in.allocated(), 1000u);
  }
}

bool walkAsOuter(ndr_walk_ref& ref) {
  ref.deferred_attrs = ref.attrs;
  ref.owner_stream->queue_current = &ref;
  return ndr_walk_queue(*ref.owner_stream);
}

TEST(Engine, QueuedFixedArrayHasNoCountWord) {
  uint16_t* received = nullptr;
  Pass in = Pass::receiving(fromHex("0100 0200"));
  ndr_walk_ref ref = in.refer(_uint16_t, nullptr, kFixedArray);
  ref.fixed_count = 2;
  ref.owner_ptr = &received;

  ASSERT_TRUE(walkAsOuter(ref));
  EXPECT_THAT(std::vector(received, received + 2), ElementsAre(1, 2));
}

TEST(Engine, EachStepRefusesAttributesThatDoNotFitTheType) {
  const auto top = +[](ndr_walk_ref& ref) { return ndr_walk_top(ref); };
  const auto inner = ndr_walk_inner;
  const auto outer = walkAsOuter;
  const ndr_type_desc* aUnion = &net_NetShareEnum_ru::desc;
  const struct {
    bool (*step)(ndr_walk_ref&);
    const ndr_type_desc* type;
    Attributes attrs;
    const char* failure;
  } cases[] = {
      {top, &s_wchar, kPlain, "-20 at 324"},
      {top, &_uint8_t, kSizeIs, "-20 at 332"},
      {top, &s_wchar, kFixedArray, "-15 at 338"},
      {top, &_uint8_t, kLengthIs, "-17 at 356"},
      {inner, aUnion, kPlain, "-9 at 1595"},
      {inner, &_uint8_t, kSwitchIs, "-7 at 1595"},
      {inner, aUnion, kPointer, "-16 at 1595"},
      {inner, aUnion, kFixedArray, "-16 at 1595"},
      {inner, &s_wchar, kPointer | kSizeIs, "-15 at 1595"},
      {inner, &_uint8_t, kPointer | kReference, "-21 at 1595"},
      {inner, &_uint8_t, kSizeIs, "-12 at 1089"},
      {outer, aUnion, kPlain, "-18 at 616"},
      {outer, &s_wchar, kSizeIs, "-15 at 652"},
      {outer, &_uint8_t, kPointer, "-17 at 652"},
  };
  for (const auto& each : cases) {
    Pass out = Pass::sending();
    ndr_walk_ref ref = out.refer(*each.type, nullptr, each.attrs);
    EXPECT_FALSE(each.step(ref));
    EXPECT_EQ(out.failure(), each.failure);
  }
}

TEST(Engine, CountWordsStayInsideTheirReservationAndDirection) {
  Pass out = Pass::sending();
  ndr_walk_ref ref = out.refer(_uint32_t, nullptr, kPlain);
  out.stream().queue_current = &ref;
  ASSERT_TRUE(reserve(ref, 7));
  uint32_t word = 0;

  EXPECT_FALSE(writeWord(ref, 4, word));
  EXPECT_EQ(out.failure(), "-26 at 1396");
  EXPECT_FALSE(readWord(ref, 0, word));
  EXPECT_EQ(out.failure(), "-22 at 1367");
}

TEST(Engine, StreamWithoutAModeOrAHeapFails) {
  security_ace_object value{};
  const auto failureWith = [&](size_t size, auto change) {
    Pass in = Pass::receiving(test::Bytes(size));
    change(in.stream());
    EXPECT_FALSE(in.walk(value));
    return in.failure();
  };
  const auto dropMode = [](ndr_wire_stream& stream) { stream.mode = Mode::None; };

  EXPECT_EQ(failureWith(0, dropMode), "-2 at 1497");
  EXPECT_EQ(failureWith(4, dropMode), "-2 at 1812");
  EXPECT_EQ(failureWith(4, [](ndr_wire_stream& stream) { stream.arena = nullptr; }), "-1 at 416");
}

TEST(Engine, EachAllocationThatFailsEndsTheWalkAtItsOwnSite) {
  static int granted;
  ndr_wire_stream_ops scarce = kStreamOps;
  scarce.alloc = [](ndr_wire_stream& stream, uint64_t size, const ndr_walk_ref* ref) {
    return granted-- > 0 ? kStreamOps.alloc(stream, size, ref) : nullptr;
  };
  const test::Bytes oneShare = fromHex(
      "00000000 00000200  01000000 04000200  01000000 08000200  01000000 00000000 01000000 6100");

  // The value is queued; then its list, the list's array and the name are each queued and
  // allocated.
  const int sites[] = {416, 416, 709, 416, 902, 416, 1274};
  for (int allowed = 0; const int site : sites) {
    granted = allowed++;
    net_NetShareEnum_result result{};
    Pass in = Pass::receiving(oneShare);
    in.stream().methods = &scarce;
    EXPECT_FALSE(in.walk(result));
    EXPECT_EQ(in.failure(), "-1 at " + std::to_string(site));
  }
}

TEST(Engine, BytesThatCannotBeZeroedAreNotSent) {
  ndr_wire_stream_ops failing = kStreamOps;
  failing.pad = [](ndr_wire_stream&, uint32_t, uint32_t, const ndr_walk_ref*) { return false; };
  security_ace_object value{};
  Pass out = Pass::sending();
  out.stream().methods = &failing;

  EXPECT_FALSE(out.walk(value));
  EXPECT_EQ(out.failure(), "-5 at 1449");
  EXPECT_THAT(out.bytes(), testing::IsEmpty());
}

}  // namespace
}  // namespace ndr
