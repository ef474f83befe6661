// What only Linux has, or only Linux lets a test see.
#include <gmock/gmock.h>
#include <pthread.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <thread>

#include "framework/http/proxy_resolver.h"
#include "framework/init.h"
#include "framework/log/logger.h"
#include "framework/tcp_device.h"
#include "support/network_namespace.h"
#include "support/process_usage.h"
#include "support/scoped_variable.h"
#include "support/shared_responder_port.h"
#include "support/temp_folder.h"
#include "support/wait.h"

namespace KelvaneFramework::Common {
namespace {

using namespace std::chrono_literals;
using enum SDevicePortStatus;

TEST(RealServices, LeaveTheHostProcessAsItWas) {
  // The responder port, folder and variables are set up before the baseline counts, so nothing
  // they hold can pass for a leak of the framework.
  const test::SharedResponderPort responderPort;
  const test::TempFolder folder;
  const test::ScopedVariable snmpFolder("SNMP_PERSISTENT_DIR", (folder / "snmp").string());
  // A library that calls setlocale with an empty name would take its locale from this variable.
  // The check for "C" inside the loop would then see "C.UTF-8".
  const test::ScopedVariable locale("LC_ALL", "C.UTF-8");
  // The thread sanitizer adds a thread of its own along with the first one.
  std::thread([] {}).join();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both captures are already running here because they hold descriptors of their own. Counted
  // before them, those descriptors would look like leaks.
  const auto descriptors = test::openDescriptors();
  const auto threads = test::runningThreads();

  for (int round = 0; round < 5; ++round) {
    Logger::Configure("missing/Debug.cfg");
    EXPECT_TRUE(SInit::instance().acquire());
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    SInit::instance().release();
  }
  // The counts are compared before the captured text is fetched, since fetching ends a capture and
  // closes its descriptors.
  EXPECT_EQ(test::openDescriptors(), descriptors);
  EXPECT_TRUE(test::threadsFallTo(threads));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // SNMP_PERSISTENT_DIR names a folder inside this one that was never made, so even an empty
  // "snmp" would show that something wrote there.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Streams are flushed last of all, after every library's objects have been destroyed.
TEST(LoggerDeathTest, MayBeUsedToTheVeryEndOfTheProcess) {
  // In this style the child runs the test program afresh up to this test, instead of going on from
  // a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Stands in for the stream's write function. It logs through a logger used before the exit and
  // through one not yet used in this test, then reports on stderr with a bare write, which needs
  // no stream. A cookie's write function signals failure with 0, not with a negative number.
  const auto logOnFlush = [](void*, const char*, size_t size) {
    KF_LOG(kLogDevice, Fatal, "to a known logger");
    KF_LOG(kLogHttp, Fatal, "to a new one");
    constexpr std::string_view kMark = "survived";
    return write(STDERR_FILENO, kMark.data(), kMark.size()) < 0 ? 0 : ssize_t(size);
  };
  const auto logAndExit = [&] {
    KF_LOG(kLogDevice, Fatal, "in good time");
    // The single character stays in the stream's buffer, and the stream is never closed. It is
    // therefore exit that flushes it and so calls logOnFlush.
    std::fputc('x', fopencookie(nullptr, "w", {.write = logOnFlush}));
    std::exit(0);
  };
  const test::Watchdog watchdog("a process that logs while it exits");
  // The anchors make the mark the whole of stderr, so a log line that strayed there would fail the
  // test just as a crash would.
  EXPECT_EXIT(logAndExit(), ::testing::ExitedWithCode(0), "^survived$");
}

TEST(ProxyResolver, TakesTheProxyVariablesWithoutTheirLogin) {
  // The login itself holds a slash and an at sign, so the host starts only after the last "@":
  // "me:se/cr@t" goes and "inner:3128" stays.
  const test::ScopedVariable lower("gopher_proxy", "http://me:se/cr@t@inner:3128/");
  const test::ScopedVariable upper("GOPHER_PROXY", "loses:1");
  const test::ScopedVariable all("all_proxy", "socks5://outer:1080");
  const test::ScopedVariable exceptions("no_proxy", "inner");
  HttpSDK::SHttpProxyList proxies;
  ASSERT_TRUE(
      HttpSDK::Inner::SHttpProxyAutoResolverWin().resolveProxyFromUrl("gopher://host", proxies));
  // The proxy of the URL's own scheme comes first and all_proxy's second. Of the two spellings the
  // lower-case one counts, so "loses:1" is absent.
  ASSERT_EQ(proxies.size(), 2u);
  EXPECT_EQ(proxies.front().server.view(), "inner:3128");
  EXPECT_EQ(proxies.back().server.view(), "outer:1080");
  // Scheme "no" would lead to the variable no_proxy, whose "inner" is a list of exceptions. What
  // is left is all_proxy alone, and the size of 1 also shows that the two earlier entries were
  // replaced, not added to.
  ASSERT_TRUE(
      HttpSDK::Inner::SHttpProxyAutoResolverWin().resolveProxyFromUrl("no://host", proxies));
  EXPECT_EQ(proxies.size(), 1u) << "no_proxy names no proxy";
}

TEST(TcpConnect, GivesUpOnAnAddressThatNeverAnswers) {
  const test::NetworkNamespace network;
  network.ip("link add near type veth peer name far\nlink set near up\nlink set far up");
  // The fixed neighbour entry spares the kernel the address resolution, which would fail and end
  // the connect with an error. The connection requests leave through "near" and get no reply, so
  // only the time limit can end the wait.
  network.ip(
      "address add 192.0.2.1/24 dev near\nneighbour add 192.0.2.2 lladdr 02:00:00:00:00:02 dev "
      "near");
  Net::STCPDeviceInfo info("192.0.2.2");
  info.connectTimeout = 5ms;
  const test::Watchdog watchdog("a connect with a limit of 5 ms to an address that never answers");
  EXPECT_EQ(SDevice().open(info), TIMEOUT);
  EXPECT_EQ(SDevice().open(Net::STCPDeviceInfo("198.51.100.1")), ACCESS_ERROR);
}

// Closing a socket that holds unread bytes resets the connection; Wine would close it in good
// order.
TEST_F(TcpDevice, ResetBreaksIt) {
  connect();
  ASSERT_EQ(write({1}), SUCCESS);
  // The byte must have arrived before the close. Otherwise the scanner would hold nothing unread
  // and would close in good order, without the reset.
  ASSERT_TRUE(test::awaitReadable(scanner_, "the device's byte at the scanner"));
  scanner_.close();

  EXPECT_EQ(read(), IO_ERROR);
  // A reset does not close the device by itself; it stays open, with its calls failing, until
  // someone closes it.
  EXPECT_TRUE(device_.isOpen());
  EXPECT_EQ(write({1}), IO_ERROR);
}

TEST_F(TcpDevice, HostsSignalsNeitherEndNorProlongAWait) {
  // Without retries there is a single wait of 50 ms, which the lower bound below can measure.
  info_.openParameters = {.readTimeout = 50ms, .retryCount = 0};
  connect();
  const test::Watchdog watchdog("reading with a limit of 50 ms under a rain of signals");
  // The handler does nothing but must exist, because the default action of SIGUSR1 ends the
  // process.
  const auto before = std::signal(SIGUSR1, [](int) {});
  {
    // The capture calls pthread_self on the test's thread, so the signals go to the thread that
    // reads and not to the one that sends them.
    const std::jthread nuisance([reader = pthread_self()](const std::stop_token& stop) {
      for (; !stop.stop_requested(); std::this_thread::sleep_for(1ms)) {
        pthread_kill(reader, SIGUSR1);
      }
    });
    const auto start = platform::now();
    EXPECT_EQ(read(), TIMEOUT);
    // The lower bound catches a wait cut short by a signal; the watchdog catches one that starts
    // its 50 ms anew after every signal.
    EXPECT_GE(platform::now() - start, 50ms);
  }
  // The old handler returns only after the block above has joined the sender. One more signal
  // after this line could end the process.
  std::signal(SIGUSR1, before);
}

}  // namespace
}  // namespace KelvaneFramework::Common
