// The framing of messages, without a circuit above it.
#include "smb/client/netbios_session.h"
#include "smb/port/build_chain.h"
#include "smb/scripted_server.h"

namespace {

using namespace std::chrono_literals;
using namespace smb;
using test::framed;
using test::slice;

// Each test gets a session already connected to the scripted peer, whose end is `server`. Teardown
// disconnects twice: the second call has to answer NotConnected, so the first must have ended the
// connection for good.
class TransportTest : public test::ScriptedServer {
 protected:
  void SetUp() override {
    const Locked lock(globalLock());
    session.local = smb_copy_sockaddr(test::netbiosAddress(listener.address(), "SERVER"));
    ASSERT_EQ(smb_nbst_connect(session, *session.local, false), Error::None);
    server = listener.accept();
  }

  void TearDown() override {
    const Locked lock(globalLock());
    EXPECT_EQ(smb_nbst_disconnect(session), Error::None);
    EXPECT_EQ(smb_nbst_disconnect(session), Error::NotConnected);
  }

  Error send(const Bytes& bytes) {
    const Locked lock(globalLock());
    mb_chain message;
    mb_begin(message);
    mb_put_mem(message, bytes);
    return smb_nbst_send(session, mb_take_chain(message));
  }

  NetbiosSession session{.upcall = [this]() KF_REQUIRES(globalLock()) { smbp_wakeup(this); }};
};

TEST_F(TransportTest, AMessageHasSeventeenBitsOfLength) {
  // 0x1FFFF is 131071, or 2^17 - 1, the largest length that 17 bits hold; one more byte is
  // refused.
  const Bytes longest = test::noise(0x1FFFF, 1);
  EXPECT_EQ(send(test::join({longest, {0}})), Error::TooLarge);
  auto result = test::start([&] { return send(longest); });
  EXPECT_TRUE(server.receivePacket() == framed(longest));
  EXPECT_EQ(test::awaitResult(result, "the send to end"), Error::None);
}

TEST_F(TransportTest, ASecondReceiveTakesNothingFromTheFirst) {
  // 70000 is above 65535, so this length needs the seventeenth bit too.
  const Bytes body = test::noise(70000, 2);
  const Bytes packet = framed(body);
  auto received = test::start([&] {
    const Locked lock(globalLock());
    // The sleep is on the same address that the session's upcall wakes, so arriving bytes bring
    // the loop round again.
    Packet message;
    while (smb_nbst_recv(session, message) == Error::WouldBlock) sleepOn(this);
    return flatten(message.get());
  });
  server.send(slice(packet, 0, 100));
  clock.awaitWaitOf(5s);
  {
    // Holding the lock while the bytes go out keeps the woken receiver from taking them before the
    // second receive has run.
    const Locked lock(globalLock());
    server.send(slice(packet, 100, 100));
    Packet message;
    EXPECT_EQ(smb_nbst_recv(session, message), Error::WouldBlock);
  }
  server.send(slice(packet, 200, packet.size() - 200));
  EXPECT_TRUE(test::awaitResult(received, "the whole message to be received") == body);
}

}  // namespace
