// What needs a network of its own, for port 139 or a connect that hangs, or a look into the
// process.
#include <gtest/gtest.h>

#include "smb/client/netbios_session.h"
#include "smb/scripted_server.h"
#include "smb/support/samba.h"
#include "support/network_namespace.h"
#include "support/process_usage.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using namespace test;
using smb::Error;

constexpr SmbAddress kPort139 = {.port = 139};

TEST(SambaOnPort139, ASessionIsRequestedAndUsed) {
  const Samba samba;
  const Watchdog watchdog("the test with Samba to end", kLongestJob);
  const SmbRunning running;
  SmbClient client;
  client.connect(kPort139);
  EXPECT_EQ(client.request(command::kQueryDisk, {}).error, Error::None);
}

TEST(StartAndStop, LeaveNoThreadOrDescriptor) {
  const Samba samba;
  const Watchdog watchdog("the starts and stops to end", kLongestJob);
  // A sanitizer starts a thread of its own with the first one.
  awaitResult(start([] {}), "a first thread to run");
  const ptrdiff_t threads = runningThreads();
  const ptrdiff_t descriptors = openDescriptors();
  for (int i = 0; i < 5; ++i) {
    const SmbRunning running;
    SmbClient().connect(samba.address());
    EXPECT_NE(SmbClient().negotiate({.port = 1}), Error::None);
  }
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_TRUE(threadsFallTo(threads));
}

TEST(StartAndStop, AStartWithoutLoopbackFailsAndLeavesNothing) {
  const NetworkNamespace network;
  network.ip("address flush dev lo");
  const ptrdiff_t descriptors = openDescriptors();
  EXPECT_THROW(SmbRunning(), std::runtime_error);
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_EQ(smb::smb_device_open(0), Error::NoDevice);
}

class NetbiosTest : private NetworkNamespace, public ScriptedServer {
 protected:
  std::future<Error> startNegotiate(const SmbAddress& address) {
    return start([=, this] { return client->negotiate(address); });
  }

  // Takes a connection and its session request.
  void accept(Listener& from) {
    server = from.accept();
    const auto nameOf = [](const char* name) { return slice(netbiosAddress({}, name), 20, 34); };
    EXPECT_EQ(server.receivePacket(), framed(join({nameOf("SERVER"), nameOf("SCANNER")}), 0x81));
  }

  Bytes retarget() const {
    const auto [host, port] = listener.address();
    return framed({host[0], host[1], host[2], host[3], uint8_t(port >> 8), uint8_t(port)}, 0x84);
  }

  // Listens anew with a full queue, so that further connects hang until one is accepted.
  static void block(Listener& port, const SmbAddress& address) {
    writeFile("/proc/sys/net/core/somaxconn", "0");
    port.close();
    port = Listener(address);
    const Connection filler = connectTo(address);
    platform::SocketWatch watch{&port.socket(), true};
    const Watchdog watchdog("the queue of the listener to fill");
    ASSERT_TRUE(platform::Socket::wait({&watch, 1}, {}).ok());
  }

  // Connects with a race once both connects hang, until their listener takes them, and returns
  // when the race's first step has begun.
  std::future<Error> startRace();

  Listener port139{kPort139};
};

TEST_F(NetbiosTest, ARefusedOrUnansweredSessionRequestFails) {
  for (const Bytes& response : {framed({0x82}, 0x83), framed({1, 2, 3, 4, 5}, 0x84)}) {
    auto result = startNegotiate(kPort139);
    accept(port139);
    server.send(response);
    EXPECT_EQ(awaitResult(result, "the client's call to return"), Error::ConnectionAborted);
  }
  auto result = startNegotiate(kPort139);
  accept(port139);
  EXPECT_EQ(clock.runUntil(std::move(result)), Error::TimedOut);
  EXPECT_GE(clock.elapsed(), 15s);
}

TEST_F(NetbiosTest, FiveRetargetsAreFollowedAndNoMore) {
  for (const Error expected : {Error::ConnectionAborted, Error::None}) {
    auto result = startNegotiate(kPort139);
    accept(port139);
    for (int i = 0; i < 5; ++i) {
      server.send(retarget());
      accept(listener);
    }
    server.send(failed(expected) ? retarget() : join({framed({}, 0x85), framed({}, 0x82)}));
    if (!failed(expected)) serve(command::kNegotiate, Profile().reply());
    EXPECT_EQ(awaitResult(result, "the client's call to return"), expected);
  }
}

// A SYN that a full queue dropped is sent again within seconds.
constexpr auto kRetransmitBound = 15s;

std::future<Error> NetbiosTest::startRace() {
  block(listener, {});
  block(port139, kPort139);
  auto result = start([address = smb::smb_copy_sockaddr(netbiosAddress({}, "SERVER"))] {
    const smb::Locked lock(smb::globalLock());
    smb::NetbiosSession session{.shouldGiveUp = [] { return Error::None; }, .local = address};
    return smb_nbst_connect(session, *address, true);
  });
  clock.expire(2s);
  clock.awaitWaitOf(1s);
  return result;
}

TEST_F(NetbiosTest, TheFirstConnectWinsTheRaceTheMomentItConnects) {
  for (const bool port139First : {true, false}) {
    const auto before = clock.elapsed();
    auto result = startRace();
    (port139First ? port139 : listener).accept();
    EXPECT_EQ(result.wait_for(kRetransmitBound), std::future_status::ready)
        << "the race went on after a connect, with port 139 first: " << port139First;
    EXPECT_EQ(clock.elapsed() - before, 2s);
    EXPECT_EQ(clock.runUntil(std::move(result)),
              port139First ? Error::ConnectionRefused : Error::None);
  }
}

TEST_F(NetbiosTest, ASlowConnectEndsTheRaceAtOnceAndRaisesTheTimeOut) {
  block(listener, {});
  block(port139, kPort139);
  const auto address = smb::smb_copy_sockaddr(netbiosAddress({}, "SERVER"));
  auto timeout = start([&] {
    const smb::Locked lock(smb::globalLock());
    smb::NetbiosSession session{.shouldGiveUp = [] { return Error::None; }, .local = address};
    EXPECT_EQ(smb_nbst_connect(session, *address, true), Error::None);
    return session.timeout;
  });
  for (const auto step : {2s, 1s, 1s, 1s}) clock.expire(step);
  clock.awaitWaitOf(1s);
  listener.accept();
  EXPECT_EQ(awaitResult(timeout, "the connect to end"), 20s);
}

TEST_F(NetbiosTest, AConnectThatHangsCanBeInterrupted) {
  block(listener, {});
  auto result = startNegotiate({});
  clock.expire(2s);
  clock.awaitWaitOf(2s);
  EXPECT_EQ(client->control(smb::Control::Interrupt), Error::None);
  EXPECT_EQ(clock.runUntil(std::move(result)), Error::Interrupted);
}

}  // namespace
