#include <gmock/gmock.h>

#include <thread>

#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wire_matchers.h"
#include "support/wait.h"

namespace ndr {
namespace {

using test::Bytes;
using test::fromHex;
using test::Pass;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsSupersetOf;
using Lines = std::vector<std::string>;

void traceInto(Lines& lines, Pass& pass) {
  pass.stream().trace_sink = [&](std::string_view line) { lines.emplace_back(line); };
}

TEST(Stream, GrowsInPagesBelow64MiBAndKeepsItsContents) {
  Pass out = Pass::sending();
  ndr_wire_stream& stream = out.stream();
  const auto capacityFor = [&](uint64_t wanted) {
    return kStreamOps.grow(stream, wanted, nullptr) ? stream.capacity : 0;
  };

  ASSERT_EQ(capacityFor(1), 4096u);
  stream.buffer[4095] = 0x5A;
  EXPECT_EQ(capacityFor(4096), 4096u);
  EXPECT_EQ(capacityFor(8192), 12288u);
  for (const uint64_t wanted : {0x3FFF000ull, 0xFFFFF000ull, 0x100000001ull}) {
    EXPECT_EQ(capacityFor(wanted), 0u);
  }
  EXPECT_EQ(stream.capacity, 12288u);
  EXPECT_EQ(capacityFor(0x3FFEFFF), 0x3FFF000u);
  EXPECT_EQ(stream.buffer[4095], 0x5A);

  const uint8_t* buffer = stream.buffer;
  kStreamOps.reset(stream);
  EXPECT_EQ(stream.buffer, buffer);
}

TEST(Stream, SwapsOnlyWhatItReads) {
  Pass pass = Pass::receiving(fromHex("0102030405060708"));
  uint64_t value = 0;
  kStreamOps.get(pass.stream(), 0, 8, &value, true, nullptr);
  EXPECT_EQ(value, 0x0102030405060708u);

  kStreamOps.put(pass.stream(), 0, 8, &value, true, nullptr);
  EXPECT_EQ(test::toHex({pass.stream().buffer, 8}), "0807060504030201");
}

TEST(Arena, RefusesNothingAndTooMuch) {
  const ArenaPtr arena = ndr_arena_create();
  for (const uint64_t size : {0ull, 0xFFFFFFFCull, 0x100000001ull, ~0ull}) {
    EXPECT_EQ(ndr_arena_alloc(*arena, size), nullptr);
  }
  EXPECT_EQ(ndr_arena_total(*arena), 0u);
}

TEST(Arena, IsSharedByThreads) {
  const ArenaPtr arena = ndr_arena_create();
  const auto allocate = [&] {
    for (int i = 0; i < 1000; ++i) {
      auto* data = static_cast<uint8_t*>(ndr_arena_alloc(*arena, 5));
      ASSERT_EQ(Bytes(data, data + 5), Bytes(5));
    }
  };
  const test::Watchdog watchdog("two threads' allocations to end");
  std::thread other(allocate);
  allocate();
  other.join();
  EXPECT_EQ(ndr_arena_total(*arena), 10000u);
}

TEST(Trace, ShowsModeDirectionDepthNameAndData) {
  Lines lines;
  net_NetFileClose call{.servername = "a", .file_id = 7};
  {
    Pass out = Pass::sending();
    traceInto(lines, out);
    ASSERT_TRUE(out.walk(call));
  }
  EXPECT_THAT(lines, IsSupersetOf({
                         "MI 01 . servername           grow 4",
                         "MI 01 . servername           pad 4@0  ",
                         "MI 01 . servername           put 4@0   = 00 00 02 00",
                         "MI 02 .. servername          --OUTER--",
                         "MI 04 .... OUTER-STRING[1]   put 2@18  = 00 00",
                         "MI 00  ----                  destruct",
                     }));
}

TEST(Trace, ErrorDumpStaysWithinTheData) {
  const struct {
    size_t size;
    uint32_t place;
    std::string dump;
  } cases[] = {
      {20, 1, "07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07"},
      {20, 18, "07 07"},
      {20, 20, ""},
      {20, kNotPlaced, ""},
      {0, 0, ""},
  };
  for (const auto& each : cases) {
    Lines lines;
    Pass in = Pass::receiving(Bytes(each.size, 7));
    traceInto(lines, in);
    fail({.owner_stream = &in.stream(), .wire_pos = each.place}, Failure::NoArm, Site::PacketType);

    const std::string start = "UO 01 . ----                 ";
    EXPECT_THAT(lines,
                ElementsAre(start + "ERROR=-8 REF=778 OFFSET=0 SIZE=0/" + std::to_string(each.size),
                            start + "      " + each.dump));
  }
}

TEST(Trace, ErrorDumpOfASenderRunsFromItsCursorToTheEndOfWhatItWrote) {
  net_NetFileClose call{.file_id = 7};
  Lines lines;
  Pass out = Pass::sending();
  ASSERT_TRUE(out.walk(call));
  traceInto(lines, out);
  out.stream().cursor = 4;
  fail(out.stream(), Failure::NoArm, Site::PacketType);

  EXPECT_THAT(lines, ElementsAre(EndsWith("OFFSET=4 SIZE=8/4096"), EndsWith("   07 00 00 00")));
}

}  // namespace
}  // namespace ndr
