// The sockets that the responder holds, in a network of its own, as the system's tools show them.
#include <sstream>

#include "framework/init.h"
#include "mdns/checked_rig.h"
#include "plugin/rig/plugin_host.h"
#include "support/child_process.h"
#include "support/network_namespace.h"

namespace mdns {
namespace {

using KelvaneFramework::SInit;

// The trailing space ends the port number, so that a port such as 53530 does not match.
constexpr char kGroupPort[] = "0.0.0.0:5353 ";

size_t countLines(const std::string& text, std::string_view with) {
  std::istringstream lines(text);
  size_t count = 0;
  // A line counts once however often the text occurs in it, and an empty text matches each line,
  // which is how udpSockets() counts all sockets.
  for (std::string line; std::getline(lines, line);) count += line.find(with) != line.npos;
  return count;
}

size_t udpSockets(std::string_view at = "") {
  return countLines(test::run({"ss", "-Huan"}).output, at);
}

size_t memberships(const char* device) {
  return countLines(test::run({"ip", "maddress", "show", "dev", device}).output, "224.0.0.251");
}

struct Sockets : ::testing::Test {
  // Of these, "one" and "two" are usable.
  void addInterfaces() const {
    // "one" and "two" are the two ends of one link and both are up. "off" has an address but stays
    // down, and "unnumbered" has no address.
    for (const char* command :
         {"link add one type veth peer name two", "link add off type veth peer name unnumbered",
          "address add 10.1.0.1/24 dev one", "address add 10.2.0.1/24 dev two",
          "address add 10.3.0.1/24 dev off", "link set one up", "link set two up"}) {
      network.ip(command);
    }
  }

  Status start() { return mDNS_Init(m, system, {}, false, nullptr, nullptr); }

  void stop() {
    // The exit has to be started before it is finished; afterwards start() may be called again on
    // the same object, as the port test does.
    mDNS_StartExit(m);
    mDNS_FinalExit(m);
  }

  // Made first, so that its own socket stays outside the network.
  test::PluginHost host;
  test::NetworkNamespace network;
  PlatformSupport system;
  // Must stay declared before m, which is bound to the object that it owns.
  const std::unique_ptr<mDNS> state = std::make_unique<mDNS>();
  mDNS& m = *state;
};

TEST_F(Sockets, OpenManagerHoldsOneForEachUsableInterfaceAndOneForUnicast) {
  addInterfaces();
  for (int round = 0; round < 3; ++round) {
    // The manager is opened twice but a single close releases all sockets, so opens are not
    // counted. Three rounds would show a socket left over from an earlier one.
    ASSERT_EQ(host.run("OpenDSM() dsm = OpenDSM()"), "");
    EXPECT_EQ(udpSockets(kGroupPort), 2u);
    // Those on the loopback address are the SMB client's.
    EXPECT_EQ(udpSockets() - udpSockets("127.0.0.1:"), 3u);
    // Loopback is not joined while other interfaces are usable; the next test shows it joined when
    // it is the only one.
    EXPECT_THAT(
        (std::array{memberships("one"), memberships("two"), memberships("off"), memberships("lo")}),
        ElementsAre(1, 1, 0, 0));
    host.call("CloseDSM()");
    EXPECT_EQ(udpSockets(), 0u);
    host.call("CloseDSM()");
    EXPECT_EQ(udpSockets(), 0u);
  }
}

TEST_F(Sockets, ManagerLeavesNoneAfterAFailedStartAndThenMakesDoWithLoopback) {
  // The route lets every other service start.
  network.ip("address flush dev lo");
  network.ip("route add local 127.0.0.1 dev lo");
  const SInit::Service& smb = SInit::realServices()[SInit::Smb];
  // Shows first that another service can start on this network, so that the count of 0 below comes
  // from the manager's own failure. It is stopped again to keep its sockets out of the count.
  ASSERT_TRUE(smb.start());
  smb.stop();

  host.run("dsm = OpenDSM()");
  EXPECT_EQ(udpSockets(), 0u);
  host.call("CloseDSM()");

  network.ip("address add 127.0.0.1/8 dev lo");
  host.run("dsm = OpenDSM()");
  EXPECT_EQ(udpSockets(kGroupPort), 1u);
  EXPECT_EQ(memberships("lo"), 1u);
  host.call("CloseDSM()");
  EXPECT_EQ(udpSockets(), 0u);
}

TEST_F(Sockets, PortIsSharedWithOthersOrElseDoneWithout) {
  ASSERT_EQ(start(), StatusOk);
  EXPECT_TRUE(m.UnicastOn5353);
  stop();
  {
    // Lives only in this block, because the exclusive bind further down needs the port to be free
    // again.
    const test::SharedResponderPort other;
    ASSERT_EQ(start(), StatusOk);
    EXPECT_FALSE(m.UnicastOn5353);
    EXPECT_EQ(udpSockets(kGroupPort), 2u);
    stop();
  }
  platform::Socket selfish;
  ASSERT_TRUE(selfish.open(platform::Family::IPv4, platform::Transport::Udp).ok() &&
              selfish.bind({.port = 5353}).ok());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(start(), StatusOk);
  // The exact text shows that the failed bind is reported once. Starting still succeeds, without
  // an interface, and the 2 sockets are the selfish one and the responder's own for unicast.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bind: Address already in use\n");
  EXPECT_EQ(m.InterfaceList, nullptr);
  EXPECT_EQ(udpSockets(), 2u);
  stop();
}

TEST_F(Sockets, UnreachableDestinationIsTransientUnlessItIsTheGroup) {
  ASSERT_EQ(start(), StatusOk);
  const auto sendTo = [&](const IpAddress& destination) {
    // Only the destination differs between the calls, so the differing results come from it alone.
    return system.mDNSPlatformSendUDP(Buffer(1), InterfaceId::Any, nullptr, destination, 53);
  };
  EXPECT_EQ(sendTo(kStranger), StatusTransient);
  EXPECT_EQ(sendTo(kMulticastGroupIPv4), StatusUnknown);
  EXPECT_EQ(sendTo(kMulticastGroupIPv6), StatusOk);
  EXPECT_FALSE(system.mDNSPlatformSourceAddrForDest(kStranger).isSet());
  stop();
}

}  // namespace
}  // namespace mdns
