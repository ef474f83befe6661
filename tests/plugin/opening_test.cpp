/*
 * Exercises OpenSource when things go wrong: a connection that hangs until the user cancels, a
 * scanner that answers nonsense or not at all, and one that somebody else holds. A port with a
 * full queue stands in for the slow scanner, and a second thread or a forked process for the rival
 * owner. After most failures a later call on the same rig must work, which shows that nothing was
 * left locked or half open.
 */
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "host/engine.h"
#include "platform/named_mutex.h"
#include "plugin/scan_test.h"
#include "support/forked_process.h"
#include "support/wait.h"

namespace test {
namespace {

struct Opening : ScanTest {
  ScanRig rig{settings};
  // The same name that the plugin locks for this scanner, so holding it here makes OpenSource find
  // the scanner busy. It needs the rig's address and so comes after the rig.
  const std::string mutexName = "RVQ" + rig.scanner.address() + "00";
};

// A scanner's port whose queue of connections is full, so that the next one has to wait.
class CrowdedPort {
 public:
  // With a backlog of 0 the one connection of filler_ is enough to fill the queue, and since
  // nobody accepts it, a further connect stays pending.
  CrowdedPort() {
    sockaddr_in place = {.sin_family = AF_INET, .sin_port = htons(simulator::kPort)};
    inet_pton(AF_INET, address.c_str(), &place.sin_addr);
    const auto* name = reinterpret_cast<const sockaddr*>(&place);
    EXPECT_EQ(bind(listener_, name, sizeof place), 0);
    EXPECT_EQ(listen(listener_, 0), 0);
    EXPECT_EQ(connect(filler_, name, sizeof place), 0);
  }

  ~CrowdedPort() {
    close(filler_);
    close(listener_);
  }

  // Lets the waiting connection in, and answers whether its peer closes it without a word.
  testing::AssertionResult lateComerHangsUp() {
    // Taking the filler out of the queue makes room, and the pending connection gets in when its
    // side tries again.
    close(accept(listener_, nullptr, nullptr));
    if (auto came = awaitReadable(listener_, "the late connection"); !came) return came;
    const int connection = accept(listener_, nullptr, nullptr);
    auto hungUp = awaitReadable(connection, "the late connection's end");
    char byte = 0;
    // At the end of the stream read gives 0. A byte or an error counts as a word, and without the
    // wait's success read is skipped, as it could block.
    if (hungUp && read(connection, &byte, 1) != 0) {
      hungUp = testing::AssertionFailure() << "the late connection got a word";
    }
    close(connection);
    return hungUp;
  }

  const std::string address = unusedAddress();

  // The simulated scanner is gone by the end of the statement, so its address is left with nobody
  // listening.
  static std::string unusedAddress() { return simulator::Scanner().address(); }

 private:
  const int listener_ = socket(AF_INET, SOCK_STREAM, 0);
  const int filler_ = socket(AF_INET, SOCK_STREAM, 0);
};

InstalledKey keyFor(const std::string& address) {
  return {"Software\\kf tests", {{"ConnectionType", 1u}, {"Address", address}}};
}

TEST_F(Opening, ACancelReturnsAtOnceAndTheDeviceThatOpensLateIsClosed) {
  CrowdedPort port;
  {
    const InstalledKey key = keyFor(port.address);
    // OpenSource resets the event first, so one signal might come too early.
    std::jthread user([](const std::stop_token& done) {
      for (; !done.stop_requested(); std::this_thread::yield()) host::signalCancel();
    });
    EXPECT_EQ(rig.call("OpenSource(1)"), "false");
  }
  // A cancel is reported as FALSE and writes no error key, unlike the FAIL of a busy scanner.
  EXPECT_THAT(rig.takeCallBacks(), ElementsAre("OpenSource:FALSE"));

  rig.open(kFeeder);
  // The cancelled attempt is still connecting in the background. Once let in, it must close by
  // itself, without disturbing the source that has been opened meanwhile.
  EXPECT_TRUE(port.lateComerHangsUp());
  EXPECT_EQ(rig.scan(Way::Acquire), "0");
  EXPECT_THAT(rig.takeErrors(), IsEmpty());
}

TEST_F(Opening, AFailureWritesItsKeyAndLeavesTheScannerFree) {
  rig.scanner.inject(simulator::fault::Garbage{}, {.opcode = Opcode::Inquiry});
  EXPECT_EQ(rig.call("OpenSource(1)"), "false");
  EXPECT_TRUE(rig.scanner.waitForDisconnect());

  const InstalledKey key = keyFor(CrowdedPort::unusedAddress());
  EXPECT_EQ(rig.call("OpenSource(1)"), "false");
  EXPECT_THAT(rig.takeErrors(),
              ElementsAre("Error:##err_kf_unknown_error##", "Error:##err_kf_access_error##"));
}

TEST_F(Opening, TheScannerIsOnesOwnFromOpenSourceToCloseSource) {
  const auto mutex = platform::NamedMutex::open(mutexName);
  // An empty duration makes this a single try without waiting.
  const auto lockAtOnce = [&] { return mutex->lock({}) == platform::NamedMutex::Outcome::Owned; };

  rig.open();
  EXPECT_FALSE(awaitResult(std::async(std::launch::async, lockAtOnce), "a try for the lock"));
  rig.call("CloseSource()");

  std::promise<bool> locked;
  std::atomic<bool> over = false;
  // Takes the lock, and then moves the test clock by 10 ms per pass, so that the minute OpenSource
  // waits goes by quickly. It also unlocks, as the mutex belongs to the thread that locked it.
  std::thread rival([&] {
    locked.set_value(lockAtOnce());
    for (; !over; std::this_thread::yield()) clock.advance(std::chrono::milliseconds(10));
    mutex->unlock();
  });
  // Waits until the rival really owns the lock; otherwise OpenSource might get there first.
  EXPECT_TRUE(awaitResult(locked.get_future(), "the rival's try for the lock"));
  rig.takeCallBacks();
  const platform::Duration start = clock.elapsed();
  EXPECT_EQ(rig.call("OpenSource(1)"), "false");
  EXPECT_GE(clock.elapsed() - start, std::chrono::milliseconds(60100));
  EXPECT_THAT(rig.takeErrors(), ElementsAre("Error:##err_kf_busy##"));
  EXPECT_THAT(rig.takeCallBacks(), ElementsAre("OpenSource:FAIL"));
  // Ends the rival's loop, without which awaitEnd would wait in vain.
  over = true;
  awaitEnd(rival, "the rival's end");

  EXPECT_EQ(rig.call("OpenSource(1)"), "true");
  EXPECT_THAT(rig.takeErrors(), IsEmpty());
}

TEST_F(Opening, AnOwnerOfTheScannerThatHasDiedCostsOneAttempt) {
  const auto mutex = platform::NamedMutex::open(mutexName);
  // The child ends without unlocking and hands the outcome over as its exit code.
  ForkedProcess owner([&] { return int(mutex->lock({})); });
  ASSERT_EQ(owner.waitForEnd(), int(platform::NamedMutex::Outcome::Owned));
  EXPECT_EQ(rig.run("return dsm:OpenSource(1), dsm:OpenSource(1)"), "false, true");
  EXPECT_THAT(rig.takeErrors(), ElementsAre("Error:##err_kf_busy##"));
}

}  // namespace
}  // namespace test
