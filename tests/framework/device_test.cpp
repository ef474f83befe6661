#include "framework/device/device.h"

#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <string>

#include "framework/device/device_impl.h"
#include "framework/device/mps_mode_detector.h"
#include "framework/log_capture.h"
#include "support/bytes.h"
#include "support/test_clock.h"

namespace KelvaneFramework::Common {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using ::testing::Contains;
using ::testing::ElementsAre;
using enum SDevicePortStatus;

const std::string kDefaultOpenParameters =
    "Open parameters:\n  write timeout (ms): 5000\n  read timeout (ms): 5000\n"
    "  pause between write and read (ms): 0\n  whole timeout (ms): 60000\n"
    "  retry pause (ms): 1000\n  retry count: 2\n  data portion size (b): 65536";

// A description whose port answers each transfer with the next step of a script.
struct ScriptedInfo : ISDeviceInfo {
  struct Step {
    SDevicePortStatus status;
    std::string bytes;  // what is read, or as many as are written
    milliseconds takes{0};
  };

  struct Port : ISDevicePort {
    explicit Port(const ScriptedInfo& scripted) : info(scripted) {}
    bool release() override {
      info.destroyPort(this);
      return true;
    }
    SDevicePortStatus open() override { return info.opens; }
    bool isOpen() const override { return info.staysOpen; }
    bool close() override { return true; }
    SDevicePortStatus write(std::span<const uint8_t> bytes, uint32_t& done,
                            milliseconds timeout) override {
      return play("write " + std::string(bytes.begin(), bytes.end()), {}, done, timeout);
    }
    SDevicePortStatus read(std::span<uint8_t> buffer, uint32_t& done,
                           milliseconds timeout) override {
      return play("read " + std::to_string(buffer.size()), buffer, done, timeout);
    }
    SDevicePortStatus requestOnEndpointZero(const SControlRequest& request, std::span<uint8_t> data,
                                            uint32_t& done, milliseconds timeout) override {
      return play("request " + std::to_string(request.request), data, done, timeout);
    }
    SDevicePortStatus play(const std::string& call, std::span<uint8_t> buffer, uint32_t& done,
                           milliseconds timeout) {
      info.calls.push_back(call + " in " + std::to_string(timeout.count()));
      const Step step = info.steps.at(0);
      info.steps.pop_front();
      platform::sleepFor(step.takes);
      std::copy_n(step.bytes.begin(), std::min(step.bytes.size(), buffer.size()), buffer.begin());
      done = uint32_t(step.bytes.size());
      return step.status;
    }
    const ScriptedInfo& info;
  };

  ISDevicePort* createPort() const override {
    ++ports;
    return new Port(*this);
  }
  void destroyPort(ISDevicePort* port) const override {
    --ports;
    delete port;
  }

  SDevicePortStatus opens = SUCCESS;
  bool staysOpen = true;
  mutable std::deque<Step> steps;
  mutable std::vector<std::string> calls;
  mutable int ports = 0;
};

class Device : public ::testing::Test {
 protected:
  // Sends "ab" and "c", and wants four bytes back.
  SDevicePortStatus exchange(std::deque<ScriptedInfo::Step> steps, bool withRetries = true) {
    info_.steps = std::move(steps);
    const auto first = test::bytesOf("ab"), second = test::bytesOf("c");
    const SDeviceBuffer buffers[] = {first, second};
    uint8_t reply[4];
    uint32_t size = 0;
    const SDevicePortStatus status = device_.writeRead(buffers, reply, size, withRetries);
    reply_.assign(reply, reply + std::min<size_t>(size, sizeof reply));
    EXPECT_TRUE(info_.steps.empty());
    return status;
  }

  test::TestClock clock_;
  ScriptedInfo info_;
  SDevice device_;
  std::string reply_;
};

TEST_F(Device, MovesPortionsAndGoesOnAfterShortOnes) {
  info_.openParameters = {.readTimeout = 0ms, .writeReadPause = 7ms, .dataPortionSize = 3};
  ASSERT_EQ(device_.open(info_), SUCCESS);
  EXPECT_EQ(
      exchange({{SUCCESS, "a"}, {SUCCESS, "b"}, {SUCCESS, "c"}, {SUCCESS, "wx"}, {SUCCESS, "yz"}}),
      SUCCESS);
  EXPECT_EQ(reply_, "wxyz");
  EXPECT_THAT(info_.calls, ElementsAre("write ab in 5000", "write b in 5000", "write c in 5000",
                                       "read 3 in 5000", "read 2 in 5000"));
  EXPECT_EQ(clock_.elapsed(), 7ms);

  // A port that claims more than it was given room for has not given the reply asked for.
  EXPECT_EQ(exchange({{SUCCESS, "ab"}, {SUCCESS, "c"}, {SUCCESS, "wx"}, {SUCCESS, "yz!"}}),
            UNKNOWN);
}

TEST_F(Device, CutsLongBuffersIntoPortionsWhoseLimitGrowsWithTheirSize) {
  info_.openParameters = {.writeTimeout = 0ms, .dataPortionSize = 1000};
  ASSERT_EQ(device_.open(info_), SUCCESS);
  const std::string whole(1000, 'x'), half(500, 'x');
  info_.steps = {{SUCCESS, whole}, {SUCCESS, whole}, {SUCCESS, half}};
  const test::Bytes bytes = test::bytesOf(whole + whole + half);
  const SDeviceBuffer buffer = bytes;
  uint32_t written = 0;
  EXPECT_EQ(device_.write({&buffer, 1}, written, true), SUCCESS);
  EXPECT_EQ(written, 2500u);
  EXPECT_THAT(info_.calls, ElementsAre("write " + whole + " in 5020", "write " + whole + " in 5020",
                                       "write " + half + " in 5010"));
}

TEST_F(Device, RetriesOnlyTimeoutsAndCountsThemSinceTheLastProgress) {
  ASSERT_EQ(device_.open(info_), SUCCESS);
  EXPECT_EQ(exchange({{TIMEOUT}, {TIMEOUT}, {SUCCESS, "ab"}, {TIMEOUT}, {TIMEOUT}, {TIMEOUT}}),
            TIMEOUT);
  EXPECT_EQ(clock_.elapsed(), 4s);
  EXPECT_EQ(exchange({{TIMEOUT}}, false), TIMEOUT);
  EXPECT_EQ(exchange({{ACCESS_ERROR}}), ACCESS_ERROR);
  EXPECT_EQ(exchange({{SDevicePortStatus(9)}}), UNKNOWN);
  EXPECT_EQ(exchange({{SUCCESS, ""}}), UNKNOWN);

  device_.setErrorRetryCount(0);
  EXPECT_EQ(exchange({{TIMEOUT}}), TIMEOUT);
  device_.close();
  ASSERT_EQ(device_.open(info_), SUCCESS);
  EXPECT_EQ(exchange({{TIMEOUT}, {IO_ERROR}}), IO_ERROR);
}

TEST_F(Device, WholeTimeoutEndsEvenATransferThatMakesProgress) {
  ASSERT_EQ(device_.open(info_), SUCCESS);
  EXPECT_EQ(exchange({{SUCCESS, "ab", 30s}, {SUCCESS, "c"}, {SUCCESS, "w", 30s}}), TIMEOUT);
  EXPECT_EQ(reply_, "w");
}

TEST_F(Device, CorruptedPortLeavesItBrokenUntilClosed) {
  EXPECT_EQ(exchange({}), MISUSE);
  ASSERT_EQ(device_.open(info_), SUCCESS);
  EXPECT_EQ(exchange({{CORRUPTED}}), IO_ERROR);
  EXPECT_TRUE(device_.isOpen());
  EXPECT_EQ(device_.open(info_), SUCCESS);
  EXPECT_EQ(info_.ports, 0);
  EXPECT_EQ(exchange({}), IO_ERROR);
  EXPECT_TRUE(device_.close());
  EXPECT_FALSE(device_.isOpen());
}

TEST_F(Device, OpenLeavesNoPortBehind) {
  EXPECT_EQ(device_.open(Net::SNetDeviceInfo("no transport")), UNKNOWN);
  ASSERT_EQ(device_.open(info_), SUCCESS);
  info_.staysOpen = false;
  info_.opens = CORRUPTED;
  EXPECT_EQ(device_.open(info_), IO_ERROR);
  EXPECT_EQ(info_.ports, 0);
}

TEST_F(Device, ProgressCallbackStopsATransfer) {
  struct : ISDeviceCallback {
    bool onProgress(SDevicePortStatus, uint32_t done, uint32_t inAll, milliseconds,
                    milliseconds) override {
      return done * 2 < inAll;
    }
  } halfWay;
  Inner::SDeviceImpl device(&halfWay);
  ASSERT_EQ(device.open(info_), SUCCESS);
  info_.steps = {{SUCCESS, "w"}, {SUCCESS, "x"}};
  uint8_t reply[4];
  uint32_t size = 0;
  EXPECT_EQ(device.writeRead({}, reply, size, true), CORRUPTED);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(info_.ports, 1);
}

TEST_F(Device, WakeUpTriesThreeTimesUnlessTheUserStopsIt) {
  struct Patience : ISCallback {
    explicit Patience(int answers) : left(answers) {}
    bool invoke(const SCallbackProgress*) override { return left-- > 0; }
    int left;
  };
  const struct {
    std::deque<ScriptedInfo::Step> steps;
    int patience;
    SDevicePortStatus expected;
    const char* message;
  } kCases[] = {
      {{{TIMEOUT}, {TIMEOUT}, {SUCCESS, "WAKE-UP!"}},
       2,
       SUCCESS,
       "[SUCCESS] SMpsModeDetector::wakeUP"},
      {{{TIMEOUT}, {TIMEOUT}, {TIMEOUT}},
       3,
       TIMEOUT,
       "[ERROR] SMpsModeDetector::wakeUP: response timeout"},
      {{{TIMEOUT}},
       0,
       CORRUPTED,
       "[INFO] SMpsModeDetector::wakeUP: response timeout, user canceled"},
      {{{SUCCESS, "WAKE-U"}},
       0,
       UNKNOWN,
       "[ERROR] SMpsModeDetector::wakeUP: bad response size: 6 insteadd of 8"},
      {{{SUCCESS, "MPS-MODE"}}, 0, UNKNOWN, "[ERROR] SMpsModeDetector::wakeUP: bad response"},
      {{{NOT_SUPPORTED}},
       0,
       NOT_SUPPORTED,
       "DEVICE EP0 request: unrecoverable error: NOT_SUPPORTED"},
  };
  info_.openParameters.retryCount = 0;
  ASSERT_EQ(device_.open(info_), SUCCESS);
  for (const auto& c : kCases) {
    const test::LogCapture log;
    info_.steps = c.steps;
    Patience patience(c.patience);
    EXPECT_EQ(SMpsModeDetector(&device_, {.request = 0x99}).wakeUP(&patience), c.expected);
    EXPECT_TRUE(info_.steps.empty());
    EXPECT_THAT(log.messages(), Contains(c.message));
  }
  EXPECT_EQ(info_.calls.back(), "request 153 in 1000");
}

// The device's own lines, with "?" where its callback was asked.
class Transcript : public ISDeviceCallback {
 public:
  bool onProgress(SDevicePortStatus, uint32_t, uint32_t, milliseconds, milliseconds) override {
    asked_.push_back(log_.attributed("KF_CMN_DEVICE").size());
    return true;
  }

  std::vector<std::string> withQuestions() const {
    std::vector<std::string> transcript = log_.attributed("KF_CMN_DEVICE");
    for (auto at = asked_.rbegin(); at != asked_.rend(); ++at) {
      transcript.insert(transcript.begin() + ptrdiff_t(*at), "?");
    }
    return transcript;
  }

 private:
  const test::LogCapture log_;
  std::vector<size_t> asked_;
};

TEST_F(Device, TellsWhatIsLeftBeforeEachAttemptEvenWhenTheTimeIsUp) {
  Transcript transcript;
  Inner::SDeviceImpl device(&transcript);
  ASSERT_EQ(device.open(info_), SUCCESS);
  info_.steps = {{TIMEOUT}, {SUCCESS, "ab"}, {SUCCESS, "c"}, {SUCCESS, "wx", 60s}};
  const auto first = test::bytesOf("ab"), second = test::bytesOf("c");
  const SDeviceBuffer buffers[] = {first, second};
  uint8_t reply[4];
  uint32_t size = 0;
  EXPECT_EQ(device.writeRead(buffers, reply, size, true), TIMEOUT);

  const std::string kWriteRead = "KelvaneFramework::Common::SDevice::writeRead: ";
  EXPECT_THAT(transcript.withQuestions(),
              ElementsAre("KelvaneFramework::Common::SDevice::open: " + kDefaultOpenParameters,
                          kWriteRead + "DEVICE WRITE: buffer = 0, remaining size = 2", "?",
                          kWriteRead + "DEVICE WRITE: error: TIMEOUT",
                          kWriteRead + "DEVICE WRITE: buffer = 0, remaining size = 2", "?",
                          kWriteRead + "DEVICE WRITE: buffer = 1, remaining size = 1", "?", "?",
                          kWriteRead + "DEVICE READ: remaining size = 4", "?",
                          kWriteRead + "DEVICE READ: remaining size = 2", "?"));
}

TEST_F(Device, LinesCarryTheNameOfTheOperationCalled) {
  struct : ISCallback {
    bool invoke(const SCallbackProgress*) override { return true; }
  } goOn;
  ASSERT_EQ(device_.open(info_), SUCCESS);
  const auto bytes = test::bytesOf("a");
  const SDeviceBuffer buffer = bytes;
  uint32_t size = 0;
  const struct {
    std::deque<ScriptedInfo::Step> steps;
    std::function<void()> call;
    std::string line;
  } kCases[] = {
      {{{TIMEOUT}},
       [&] {
         EXPECT_EQ(device_.write({&buffer, 1}, size, false), TIMEOUT);
       },
       "SDevice::write: DEVICE WRITE: error: TIMEOUT"},
      {{{TIMEOUT}},
       [&] { EXPECT_EQ(device_.requestOnEndPointZero({}, {}, size, 1s, false), TIMEOUT); },
       "SDevice::requestOnEndPointZero: DEVICE EP0 request: error: TIMEOUT"},
      {{},
       [&] { device_.setErrorRetryCount(5); },
       "SDevice::setErrorRetryCount: Retry count change: 2 -> 5"},
      {{{SUCCESS, "WAKE-U"}},
       [&] { EXPECT_EQ(SMpsModeDetector(&device_, {}).wakeUP(&goOn), UNKNOWN); },
       "SMpsModeDetector::wakeUP: [ERROR] SMpsModeDetector::wakeUP: bad response size: 6 "
       "insteadd of 8"},
  };
  for (const auto& c : kCases) {
    const test::LogCapture log;
    info_.steps = c.steps;
    c.call();
    EXPECT_THAT(log.attributed("KF_CMN_DEVICE"), Contains("KelvaneFramework::Common::" + c.line));
  }
}

TEST_F(Device, WakeUpTellsItsCallbackTheTimeSoFarAsTimeAndLimit) {
  struct Recorder : ISCallback {
    bool invoke(const SCallbackProgress* progress) override {
      seen.push_back({progress->elapsed, progress->limit});
      return true;
    }
    std::vector<std::pair<milliseconds, milliseconds>> seen;
  } recorder;
  info_.openParameters.retryCount = 0;
  ASSERT_EQ(device_.open(info_), SUCCESS);
  info_.steps = {{TIMEOUT, "", 700ms}, {TIMEOUT, "", 500ms}, {TIMEOUT, "", 1000ms}};
  EXPECT_EQ(SMpsModeDetector(&device_, {}).wakeUP(&recorder), TIMEOUT);
  EXPECT_THAT(recorder.seen, ElementsAre(std::pair(700ms, 700ms), std::pair(1200ms, 1200ms),
                                         std::pair(2200ms, 2200ms)));
}

TEST(DeviceInfo, FreshDescriptionsHoldTheDefaults) {
  const Net::STCPDeviceInfo tcp("");
  EXPECT_EQ(tcp.port, 9400);
  EXPECT_EQ(tcp.connectTimeout, 60000ms);
  const DM::SDMDeviceInfo dm(1, 2, "id", 3, "");
  EXPECT_EQ(dm.acquireFlags, 0x20);
  EXPECT_EQ(dm.openDelay + dm.readPause + dm.writePause, 0ms);
  EXPECT_TRUE(dm.libraryName.empty());
  EXPECT_EQ(dm.connectTimeout, 60000ms);

  const test::LogCapture log;
  // An empty address leads nowhere, but only after the parameters have been taken.
  EXPECT_EQ(SDevice().open(tcp), MISUSE);
  EXPECT_EQ(log.messages().at(0), kDefaultOpenParameters);
}

TEST(MpsModeDetector, AnswersAreExactlyEightBytes) {
  EXPECT_TRUE(SMpsModeDetector::isNotSupportedAnswer({}));
  EXPECT_TRUE(SMpsModeDetector::isNotSupportedAnswer(test::bytesOf("NOTSPPRT")));
  EXPECT_FALSE(SMpsModeDetector::isNotSupportedAnswer(test::bytesOf("NOTSPPRT!")));
  EXPECT_TRUE(SMpsModeDetector::isMpsModeAnswer(test::bytesOf("MPS-MODE")));
  EXPECT_FALSE(SMpsModeDetector::isMpsModeAnswer({}));
}

}  // namespace
}  // namespace KelvaneFramework::Common
