// What only the Linux services have to get right by themselves.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/mutex_library.h"
#include "platform/named_event.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "support/forked_process.h"
#include "support/scarce_memory.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"
#include "support/test_clock.h"
#include "support/wait.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Outcome = NamedMutex::Outcome;

const std::string kName = "kf-test-" + std::to_string(processId());

// A process that owns the mutex and has set the event, until it is killed.
class OtherProcess {
 public:
  OtherProcess()
      : process_([] {
          const auto mutex = NamedMutex::open(kName);
          const auto event = NamedEvent::create(kName);
          event->set();
          if (mutex->lock(0s) == Outcome::Owned) raise(SIGSTOP);
          return 1;
        }) {
    EXPECT_TRUE(process_.waitForStop());
  }

 private:
  test::ForkedProcess process_;
};

TEST(NamedObjects, AreSharedWithAnotherProcessWhoseDeathIsReported) {
  std::optional<OtherProcess> other(std::in_place);
  // After the fork, so that the child has only the thread that forked.
  const test::Watchdog watchdog("taking a mutex whose owner was killed");
  const auto mutex = NamedMutex::open(kName);
  const auto event = NamedEvent::open(kName);
  ASSERT_TRUE(mutex && event);
  EXPECT_TRUE(event->reset());
  EXPECT_EQ(mutex->lock(10ms), Outcome::NotOwned);
  other.reset();
  EXPECT_EQ(mutex->lock(1min), Outcome::OwnerDied);
  mutex->unlock();
}

TEST(NamedObjects, WhatAKilledProcessHeldAloneIsForgotten) {
  { const OtherProcess other; }
  EXPECT_FALSE(NamedEvent::open(kName));
  const auto mutex = NamedMutex::open(kName);
  EXPECT_EQ(mutex->lock(0s), Outcome::Owned);
  mutex->unlock();
}

// Processes that take turns with the mutex. Each that gets it writes a line of who it is and how it
// got it, and so the lines come in the order of their turns.
class TurnsAtTheMutex : public testing::Test {
 protected:
  TurnsAtTheMutex() { EXPECT_EQ(pipe(turns_), 0); }

  ~TurnsAtTheMutex() override {
    close(turns_[0]);
    if (turns_[1] >= 0) close(turns_[1]);
  }

  // Returns once the process waits for the mutex in the kernel: after it has opened the mutex, that
  // is the only wait in which it can sleep.
  pid_t startWaiter(const std::string& who) {
    return start(who, [this, who](NamedMutex& mutex) {
      const Outcome outcome = mutex.lock(1min);
      takeTurn(who, outcome);
      mutex.unlock();
    });
  }

  // Returns once the process holds the mutex, which it does until it is killed.
  pid_t startHolder(const std::string& who) {
    return start(who, [](NamedMutex& mutex) {
      if (mutex.lock(0s) == Outcome::Owned) pause();
    });
  }

  // Returns once the process, which was the first to open the mutex, has stopped halfway through
  // making it.
  pid_t startMaker() {
    test::ForkedProcess& maker = processes_.emplace_back([] {
      test::stopHalfwayThroughMakingAMutex();
      NamedMutex::open(kName);
      return 1;
    });
    EXPECT_TRUE(maker.waitForStop());
    return maker.id();
  }

  void takeTurn(const std::string& who, Outcome outcome) const {
    const std::string line = who + " " + said(outcome) + "\n";
    EXPECT_EQ(write(turns_[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  void kill(pid_t process) {
    const auto found = std::ranges::find(processes_, process, &test::ForkedProcess::id);
    ASSERT_NE(found, processes_.end());
    found->kill();
    processes_.erase(found);
  }

  // Of a process or a thread: /proc/ID or /proc/self/task/ID.
  static bool sleeps(const std::string& folder) {
    std::ifstream status(folder + "/stat");
    std::string line;
    std::getline(status, line);
    const size_t name = line.rfind(')');
    return name != line.npos && line.compare(name, 3, ") S") == 0;
  }

  // Once every process has ended.
  std::vector<std::string> turns() {
    close(std::exchange(turns_[1], -1));
    std::string text;
    char part[256];
    ssize_t size = 0;
    while (test::awaitReadable(turns_[0], "the turns of the processes") &&
           (size = read(turns_[0], part, sizeof part)) > 0) {
      text.append(part, size);
    }
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }

 private:
  pid_t start(const std::string& who, const std::function<void(NamedMutex&)>& work) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const test::ForkedProcess& process = processes_.emplace_back([&] {
      const auto mutex = NamedMutex::open(kName);
      if (!mutex || write(ready[1], "!", 1) != 1) return 1;
      work(*mutex);
      return 0;
    });
    close(ready[1]);
    char byte = 0;
    EXPECT_TRUE(test::awaitReadable(ready[0], who + "'s open") && read(ready[0], &byte, 1) == 1);
    close(ready[0]);
    EXPECT_TRUE(test::eventually([&] { return sleeps("/proc/" + std::to_string(process.id())); },
                                 who + "'s wait"));
    return process.id();
  }

  static std::string said(Outcome outcome) {
    switch (outcome) {
      case Outcome::Owned:
        return "owned";
      case Outcome::OwnerDied:
        return "after a death";
      case Outcome::NotOwned:
        return "not owned";
    }
    return "?";
  }

  int turns_[2] = {-1, -1};
  std::vector<test::ForkedProcess> processes_;
};

TEST_F(TurnsAtTheMutex, WaitersAreServedAsTheyCameBeforeTheHolderComesBack) {
  const auto mutex = NamedMutex::open(kName);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  for (const char* who : {"first", "second", "third"}) startWaiter(who);
  mutex->unlock();
  {
    const test::Watchdog watchdog("the holder's turn after the waiters");
    const Outcome outcome = mutex->lock(1min);
    takeTurn("holder", outcome);
  }
  mutex->unlock();
  EXPECT_THAT(turns(),
              testing::ElementsAre("first owned", "second owned", "third owned", "holder owned"));
}

TEST_F(TurnsAtTheMutex, AWaiterKilledInTheQueueLosesItsTurnAlone) {
  const auto mutex = NamedMutex::open(kName);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  startWaiter("first");
  kill(startWaiter("second"));
  startWaiter("third");
  mutex->unlock();
  EXPECT_THAT(turns(), testing::ElementsAre("first owned", "third owned"));
}

TEST_F(TurnsAtTheMutex, AHolderKilledWhileOthersWaitLeavesItToTheFirst) {
  const pid_t holder = startHolder("holder");
  startWaiter("first");
  startWaiter("second");
  kill(holder);
  EXPECT_THAT(turns(), testing::ElementsAre("first after a death", "second owned"));
}

// The maker stopped halfway and then died. Nothing of what it made may be used: memory with a
// half-made mutex could neither be locked again by its owner nor wake another process.
TEST_F(TurnsAtTheMutex, WhatAMakerKilledHalfwayLeftIsMadeAnew) {
  const pid_t maker = startMaker();
  // Also over the end of the opener's thread, which the future waits for when an assertion fails.
  const test::Watchdog watchdog("the opening after the maker's death");
  std::promise<pid_t> opener;
  auto opened = std::async(std::launch::async, [&opener] {
    opener.set_value(gettid());
    auto mutex = NamedMutex::open(kName);
    if (!mutex) return std::unique_ptr<NamedMutex>();
    EXPECT_EQ(mutex->lock(1min), Outcome::Owned);
    EXPECT_EQ(mutex->lock(0s), Outcome::Owned);
    mutex->unlock();
    mutex->unlock();
    return mutex;
  });
  const pid_t openerId = test::awaitResult(opener.get_future(), "the opener's start");
  const std::string thread = "/proc/self/task/" + std::to_string(openerId);
  ASSERT_TRUE(test::eventually([&] { return sleeps(thread); }, "the opener's wait"));
  kill(maker);

  const auto mutex = test::awaitResult(opened, "the opening after the maker's death");
  ASSERT_TRUE(mutex);
  ASSERT_EQ(mutex->lock(0s), Outcome::Owned);
  startWaiter("other");
  mutex->unlock();
  EXPECT_THAT(turns(), testing::ElementsAre("other owned"));
}

TEST_F(TurnsAtTheMutex, AMakerStoppedHalfwayHoldsUpALockOnlyForItsLimit) {
  const pid_t maker = startMaker();
  const test::TestClock clock;
  const test::Watchdog watchdog("a lock while the mutex's maker is stopped");
  const auto mutex = NamedMutex::open(kName);
  ASSERT_TRUE(mutex);
  EXPECT_EQ(mutex->lock(1min), Outcome::NotOwned);
  EXPECT_GE(clock.elapsed(), 1min);
  EXPECT_LT(clock.elapsed(), 1min + 1s);

  kill(maker);
  EXPECT_EQ(mutex->lock(0s), Outcome::Owned);
  mutex->unlock();
}

// A waiter then waits on the time of day, as on a kernel before 5.14.
TEST_F(TurnsAtTheMutex, AWaiterKeepsItsTurnWhereTheCLibraryRefusesTheMonotonicClock) {
  const test::MonotonicClockRefused refused;
  const pid_t holder = startHolder("holder");
  startWaiter("first");
  kill(holder);
  EXPECT_THAT(turns(), testing::ElementsAre("first after a death"));
  EXPECT_GT(refused.refusals(), 0) << "no wait asked for the monotonic clock";
}

TEST(RegistryFile, LiesInTheHomeFolderAndMayBeWrittenLoosely) {
  const test::TempFolder home;
  std::filesystem::create_directories(home / ".config/kf");
  test::writeFile(home / ".config/kf/registry.ini",
                  "\xEF\xBB\xBF[ software\\Scan ]\r\n# VID=1\nVID = 0x04E8\nVID=2\n"
                  "Minus=-1\nHuge=4294967296\nMixed=1x\n[Other]\nPID=3\n");
  const test::ScopedVariable homeVariable("HOME", home.path());
  const test::ScopedVariable noChoice("KF_REGISTRY", std::nullopt);

  const auto key = RegistryKey::open("Software\\Scan");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->number("VID"), 0x04E8u);
  for (const char* name : {"Minus", "Huge", "Mixed", "PID"}) {
    EXPECT_FALSE(key->number(name)) << name;
  }
}

// A FIFO would wait for a writer, a device may never end, and a file of megabytes is no record.
TEST(RegistryFile, IsReadOnlyWhenItIsARegularFileOfTheSizeOfSettings) {
  const test::TempFolder folder;
  const std::string key = "Software\\kf test " + std::to_string(processId());
  const std::string record = "[" + key + "]\nVID=1\n";
  const std::string regular = folder / "registry.ini";
  test::writeFile(regular, record);
  const std::string large = folder / "large.ini";
  test::writeFile(large, record + ";" + std::string(size_t{4} << 20, ' ') + "\n");
  const std::string fifo = folder / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), S_IRUSR | S_IWUSR), 0);
  // A read without a bound then fails soon, instead of taking all of the machine's memory.
  const test::ScarceMemory memory(size_t{64} << 20);

  for (const std::string& path : {regular, large, fifo, std::string("/dev/zero")}) {
    const test::ScopedVariable chosen("KF_REGISTRY", path);
    std::future<bool> found =
        std::async(std::launch::async, [&key] { return RegistryKey::open(key) != nullptr; });
    EXPECT_EQ(test::awaitResult(found, "the registry file " + path), path == regular) << path;
  }
}

// A fresh TCP socket counts as hung up.
TEST(Socket, AWaitIsNotWokenByWhatItWantsNothingOf) {
  Socket fresh;
  ASSERT_TRUE(fresh.open(Family::IPv4, Transport::Tcp).ok());
  SocketWatch watch = {.socket = &fresh};
  const test::TestClock clock;
  EXPECT_EQ(Socket::wait({&watch, 1}, 0s).error, NetError::TimedOut);
}

TEST(Socket, NoneIsInheritedByAChildProcess) {
  Endpoint local = {.address = {127, 0, 0, 1}};
  Socket listener, near, far;
  ASSERT_TRUE(listener.open(Family::IPv4, Transport::Tcp).ok() && listener.bind(local).ok() &&
              listener.localEndpoint(local).ok() && listener.listen().ok());
  ASSERT_TRUE(near.open(Family::IPv4, Transport::Tcp).ok() && near.connect(local).ok() &&
              listener.accept(far).ok());
  int sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (!std::filesystem::read_symlink(entry, error).string().starts_with("socket:")) continue;
    ++sockets;
    const int descriptor = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC) << descriptor;
  }
  EXPECT_GE(sockets, 3);
}

}  // namespace
}  // namespace platform
