// docs/protocol.md has the frames.

#include "bench/bare_client.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include "bench/row.h"
#include "support/bytes.h"

namespace bench {
namespace {

using simulator::Bytes;
using simulator::Field;
using simulator::Opcode;
using simulator::Range;

// Reply lengths are exact, because exchange() blocks until the whole reply is in: too large a
// figure would hang, and too small a one would leave bytes to be taken for the next reply.
constexpr size_t kShortReply = 32;
constexpr size_t kLongFrame = 255;
constexpr size_t kBytesPerPixel = 3;

constexpr Field kStatus{1};
constexpr Field kMessage{3};
constexpr Field kBlockSize{4, 4};
constexpr Field kBlockLines{8, 2};
constexpr Field kBlockWidth{10, 2};

Bytes shortRequest(Opcode opcode) { return {0x1B, 0xA8, uint8_t(opcode), 0}; }

// Nothing will be decrypted, so the curve's generator serves as the public key.
Bytes keyRequest() {
  Bytes request = test::fromHex("1BA864FBF0");
  request.resize(kLongFrame);
  Range{93, 24}.set(request, test::fromHex("000000144A96B5688EF573284664698968C38BB913CBFC82"));
  Range{169, 24}.set(request, test::fromHex("0000001423A628553168947D59DCC912042351377AC5FB32"));
  return request;
}

// 8.27 by 11.69 inches at 300 dpi, in colour, as JPEG if the scanner offers it, from the feeder.
Bytes windowRequest() {
  return test::fromHex("1BA8241330000026C4000036CC050500000000050600002000");
}

}  // namespace

BareClient::BareClient(const std::string& address, Blocks blocks)
    : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in scanner{.sin_family = AF_INET, .sin_port = htons(simulator::kPort)};
  inet_pton(AF_INET, address.c_str(), &scanner.sin_addr);
  require(connect(socket_.get(), reinterpret_cast<sockaddr*>(&scanner), sizeof scanner) == 0,
          "no connection");
  command(shortRequest(Opcode::Reserve), kShortReply);
  if (blocks == Blocks::RawEncrypted) command(keyRequest(), kLongFrame);
  command(windowRequest(), kShortReply);
}

// Each block takes two exchanges: Read tells its size and shape, then ReadImage brings its bytes.
// The blocks returned point into `room`, so they hold only while the caller keeps that memory and
// reads no other page into it.
std::vector<BareClient::Block> BareClient::readPage(std::span<uint8_t> room) {
  command(shortRequest(Opcode::ObjectPosition), kShortReply);
  std::vector<Block> blocks;
  for (bool isLast = false; !isLast;) {
    const Bytes reply = command(shortRequest(Opcode::Read), kShortReply);
    const size_t size = kBlockSize.get(reply);
    // first() is undefined beyond the span's end, so the scanner's figure is checked before it is
    // used.
    require(size <= room.size(), "the page is too large");
    // exchange() and not command(), because this reply is nothing but the block's bytes, with no
    // status to look at.
    exchange(shortRequest(Opcode::ReadImage), room.first(size));
    // For example, 2480 pixels by 128 lines stand for 3 * 2480 * 128 = 952,320 bytes, however few
    // bytes have come.
    blocks.push_back(
        {room.first(size), kBytesPerPixel * kBlockWidth.get(reply) * kBlockLines.get(reply)});
    room = room.subspan(size);
    isLast = simulator::Message(kMessage.get(reply)) == simulator::Message::EndBlock;
  }
  return blocks;
}

void BareClient::exchange(simulator::ByteView request, std::span<uint8_t> reply) {
  // MSG_NOSIGNAL makes a closed connection an error here instead of a signal that ends the
  // process. MSG_WAITALL gathers a reply that arrives in several pieces.
  require(
      send(socket_.get(), request.data(), request.size(), MSG_NOSIGNAL) == std::ssize(request) &&
          recv(socket_.get(), reply.data(), reply.size(), MSG_WAITALL) == std::ssize(reply),
      "connection lost");
}

Bytes BareClient::command(simulator::ByteView request, size_t replySize) {
  Bytes reply(replySize);
  exchange(request, reply);
  require(simulator::Status(kStatus.get(reply)) == simulator::Status::Good, "refused");
  return reply;
}

}  // namespace bench
