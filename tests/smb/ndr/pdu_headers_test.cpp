#include "smb/ndr/pdu_headers.h"

#include <gmock/gmock.h>

#include <cstring>

#include "smb/ndr/wire_matchers.h"

namespace ndr {
namespace {

using test::Bytes;
using test::fromHex;
using test::HasSent;
using test::Pass;

constexpr uint32_t kBindAck = 12;

const std::string kAckStart = "05000c03 10000000 0000 0000 01000000  b810 b810 78563412";
const std::string kResults = "01000000 0200 0100 045d888a eb1c c911 9fe808002b104860 02000000";

std::string digitsOf(size_t letters) { return std::string(2 * letters, '4'); }

TEST(BindAck, AddressTakesOnlyItsLength) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "0100 00 00"},
      {"135", "0400 31333500 0000"},
      {"49152", "0600 343931353200"},
      {R"(\PIPE\ntsvcs)", "0d00 5c504950455c6e747376637300 00"},
      {std::string(29, 'D'), "1e00" + digitsOf(29) + "00"},
  };
  for (const auto& [text, address] : cases) {
    SCOPED_TRACE(text);
    const std::string pdu = kAckStart + address + kResults;
    rpcconn_bind_ack_hdr header;
    std::memset(&header, 0xFF, sizeof header);
    Pass in = Pass::receiving(fromHex(pdu));
    ASSERT_TRUE(in.walk(rpcconn_hdr, &header, kBindAck));
    EXPECT_EQ(in.stream().cursor, fromHex(pdu).size());
    EXPECT_EQ(reinterpret_cast<const char*>(header.sec_addr.port_spec), text);
    EXPECT_EQ(header.p_result_list.p_results[0].result, 2);
    EXPECT_EQ(header.p_result_list.p_results[0].transfer_syntax.if_uuid.data1, 0x8a885d04);

    header.sec_addr.length = 0;
    Pass out = Pass::sending();
    ASSERT_TRUE(out.walk(rpcconn_hdr, &header, kBindAck));
    EXPECT_THAT(out, HasSent(pdu));
  }
}

TEST(BindAck, AddressOfNoBytesIsAnEmptyText) {
  rpcconn_bind_ack_hdr header{.sec_addr = {2, "x"}};
  Pass in = Pass::receiving(fromHex(kAckStart + "0000 0000" + kResults));

  ASSERT_TRUE(in.walk(header));
  EXPECT_EQ(header.sec_addr.port_spec[0], 0);
  EXPECT_EQ(header.p_result_list.p_results[0].result, 2);
}

TEST(BindAck, AddressThatDoesNotFitIsRefused) {
  rpcconn_bind_ack_hdr header{};
  for (const std::string& address :
       {"1f00" + digitsOf(30) + "00 000000", "ffff" + digitsOf(30), "1e00" + digitsOf(30)}) {
    Pass in = Pass::receiving(fromHex(kAckStart + address + kResults));
    EXPECT_FALSE(in.walk(header));
    EXPECT_EQ(in.failure(), "-24 at 314") << address;
  }

  std::ranges::fill(header.sec_addr.port_spec, 'D');
  Pass out = Pass::sending();
  EXPECT_FALSE(out.walk(header));
  EXPECT_EQ(out.failure(), "-24 at 314");
}

TEST(PduHeaders, EachPacketTypeHasItsSizeWhateverItsCountsSay) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 24},  {2, 24},  {3, 32},   {11, 72}, {12, 64},
                                                 {14, 72}, {15, 84}, {998, 40}, {999, 16}};
  Bytes pdu(100, 9);
  pdu[25] = 0;
  for (const auto& [packetType, size] : cases) {
    Bytes header(rpcconn_hdr.local_size);
    Pass in = Pass::receiving(pdu);
    ASSERT_TRUE(in.walk(rpcconn_hdr, header.data(), packetType));
    EXPECT_EQ(in.stream().cursor, size) << packetType;
  }
}

}  // namespace
}  // namespace ndr
