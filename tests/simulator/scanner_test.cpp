// The scan tests prove the protocol. These prove what those rely on unseen: that faults strike
// where they are aimed, and that the record is true.

#include "simulator/scanner.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <sys/socket.h>

#include <atomic>

#include "simulator/network.h"
#include "support/bytes.h"
#include "support/wait.h"

namespace simulator {
namespace {

using test::fromHex;
using test::toHex;
using testing::StartsWith;

// Requests are written in hex, and the replies are compared in hex too.
constexpr auto kReserve = "1ba81600";
constexpr auto kPosition = "1ba83100";
constexpr auto kRead = "1ba82800";
constexpr auto kReadImage = "1ba82900";
// Half an inch by one, at 100 dpi, in raw grey, duplex.
constexpr auto kSetWindow = "1ba82413 30 00000258 000004b0 0a0a 00000000 03 00 01 02 10 00";

// A bare client that sends literal requests, so that a test can also send wrong ones or leave a
// reply unread. Each Host is one connection, which ends when the object goes.
class Host {
 public:
  explicit Host(const Scanner& scanner) {
    sockaddr_in endpoint{.sin_family = AF_INET, .sin_port = htons(9400)};
    inet_pton(AF_INET, scanner.address().c_str(), &endpoint.sin_addr);
    EXPECT_EQ(connect(socket_.get(), reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint), 0);
  }

  void send(std::string_view request) {
    const Bytes bytes = fromHex(request);
    // With MSG_NOSIGNAL a connection that the scanner has closed makes the send fail, where
    // SIGPIPE would end the whole test program.
    EXPECT_EQ(::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
  }

  // So many bytes, or those that came before the scanner hung up.
  std::string receive(size_t size) {
    Bytes bytes(size);
    size_t done = 0;
    // TCP may hand over a reply in pieces, so the loop goes on until the size is reached.
    while (done < size) {
      const auto came =
          test::awaitReadable(socket_.get(), "byte " + std::to_string(done + 1) +
                                                 " of a reply of " + std::to_string(size));
      if (!came) {
        ADD_FAILURE() << came.message();
        // A scanner that has not answered is given up, so that the later replies fail at once.
        shutdown(socket_.get(), SHUT_RDWR);
        break;
      }
      const ssize_t got = recv(socket_.get(), bytes.data() + done, size - done, 0);
      // Zero means that the scanner hung up. The caller then gets the shorter text, which is how
      // the tests see a cut reply.
      if (got <= 0) break;
      done += got;
    }
    bytes.resize(done);
    return toHex(bytes);
  }

  // What has come already.
  std::string pending() {
    Bytes bytes(1);
    // With nothing waiting recv() returns -1, which max() turns into an empty result. A byte that
    // is there is taken from the stream.
    bytes.resize(std::max<ssize_t>(recv(socket_.get(), bytes.data(), 1, MSG_DONTWAIT), 0));
    return toHex(bytes);
  }

  // 32 bytes is the length of a status reply; replies with image data need their size given.
  std::string ask(std::string_view request, size_t replySize = 32) {
    send(request);
    return receive(replySize);
  }

 private:
  Descriptor socket_{socket(AF_INET, SOCK_STREAM, 0)};
};

TEST(Scanner, ServesALongEdgeSheetAsItsRecordSays) {
  // The page has 100 lines, so blocks of 60 lines leave a second one of 40.
  Scanner scanner({.paper = {.sheets = 1, .longEdge = true}, .coding = {.blockLines = 60}});
  Host host(scanner);
  EXPECT_THAT(host.ask(kReserve), StartsWith("a8001d00"));
  EXPECT_THAT(host.ask(kSetWindow), StartsWith("a8001d30000101000000006400000032"));

  for (const unsigned side : {0, 1}) {
    EXPECT_THAT(host.ask(kPosition), StartsWith("a8001d000001"));
    // 0x0bb8 is 3000 bytes: 0x3c or 60 lines of 0x32 or 50 pixels, one byte each. The next block
    // has 0x07d0 or 2000 bytes in 40 lines, and its 0x81 in place of 0x80 marks the last one.
    EXPECT_THAT(host.ask(kRead), StartsWith("a8001d8000000bb8003c0032"));
    std::string pixels = host.ask(kReadImage, 3000);
    EXPECT_THAT(host.ask(kRead), StartsWith("a8001d81000007d000280032"));
    pixels += host.ask(kReadImage, 2000);

    const Image page = drawPage({50, 100, ColorMode::Gray, side + 1});
    EXPECT_EQ(scanner.uprightImage(scanner.pages().at(side)), page);
    // The back arrives turned by two quarter turns, the front by none, while the record gives both
    // upright.
    EXPECT_EQ(pixels, toHex(turnedClockwise(page, 2 * side).bytes));
  }
  // After the back of the only sheet there is no page left to position.
  EXPECT_THAT(host.ask(kPosition), StartsWith("a8021d200010"));
}

TEST(Scanner, HangsUpOnAHostThatIsOutOfStep) {
  const Scanner scanner;
  // The first three are malformed or unknown requests. The last is well formed but comes before
  // any read has announced a block.
  for (const char* request : {"1ba91600", "1ba81300", "1ba82415", kReadImage}) {
    EXPECT_EQ(Host(scanner).ask(request), "") << request;
  }
}

TEST(Scanner, FaultsStrikeWhereTheyAreAimed) {
  Scanner scanner({.coding = {.blockLines = 50}});
  scanner.inject(Status::Busy, {.opcode = Opcode::Reserve, .times = 2});
  // Commands are counted over the connection: three reserves, the window, a read, and then the
  // image request as the sixth.
  scanner.inject(State::Jam, {.command = 6});
  scanner.inject(fault::Garbage{}, {.page = 2});
  scanner.inject(fault::Cut{3}, {.opcode = Opcode::ReadImage, .page = 2, .block = 1});

  Host host(scanner);
  for (const char* start : {"a808", "a808", "a800"}) {
    EXPECT_THAT(host.ask(kReserve), StartsWith(start));
  }
  host.ask(kSetWindow);
  host.ask(kRead);
  // The sixth command has no room for a state.
  EXPECT_EQ(fromHex(host.ask(kReadImage, 2500)), scanner.blocks(scanner.pages().at(0)).at(0).data);
  // The jam therefore waits for the next reply that can carry a state, which is the one to this
  // read.
  EXPECT_THAT(host.ask(kRead), StartsWith("a8021d2000000000000000000020"));
  // The second page begins with this request, so the garbage aimed at page 2 strikes here.
  EXPECT_THAT(host.ask(kPosition), testing::Not(StartsWith("a8")));
  host.ask(kRead);
  // The cut lets three bytes of the block through and then closes the connection.
  EXPECT_EQ(host.ask(kReadImage, 2500), "ffffff");

  // The reservation ends with the connection, so the test waits for the end before it looks.
  EXPECT_TRUE(scanner.waitForDisconnect());
  EXPECT_FALSE(scanner.reserved());
  EXPECT_THAT(Host(scanner).ask(kReserve), StartsWith("a800"));
}

TEST(Scanner, AStallHoldsRepliesBackButGoesOnRecording) {
  // Declared before the scanner, so that the counter outlives the callback that refers to it. It
  // is atomic because the test reads it while the callback may be raising it.
  std::atomic<int> ticks = 0;
  Scanner scanner;
  scanner.inject(fault::Stall{1});
  scanner.whileStalled([&] {
    ++ticks;
    ticks.notify_all();
  });

  Host host(scanner);
  // The stall lets one byte of the reply out and holds the other 31.
  EXPECT_EQ(host.ask(kReserve, 1), "a8");
  host.send("1ba81700");
  ASSERT_TRUE(scanner.waitForCommand(Opcode::Release));
  // Waiting for a tick after the release was recorded shows that the stall still lasts when
  // pending() looks.
  const int seen = ticks;
  ASSERT_TRUE(test::eventually([&] { return ticks != seen; }, "a tick of the stall"));
  EXPECT_EQ(host.pending(), "");
  EXPECT_EQ(toHex(scanner.received()), "1ba816001ba81700");

  scanner.resume();
  // The held bytes come first and in order: the rest of the first reply, then the whole second
  // one.
  EXPECT_THAT(host.receive(31), StartsWith("001d"));
  EXPECT_THAT(host.receive(32), StartsWith("a8001d"));
}

}  // namespace
}  // namespace simulator
