/*
 * Checks the functions that link the plugin with its Lua host: error and log output, error keys,
 * CallBack, cancels and progress. The host fixture supplies the Lua state and collects what
 * reaches the error stream, the log and CallBack, and each take function hands over its texts and
 * empties the list. Time comes from a test clock, so pauses cost nothing and can be measured.
 */
#include <gmock/gmock.h>

#include <lua.hpp>

#include "host/engine.h"
#include "plugin/glue/callbacks.h"
#include "plugin/glue/cancel.h"
#include "plugin/glue/failures.h"
#include "plugin/glue/progress.h"
#include "plugin/rig/plugin_host.h"
#include "support/test_clock.h"

namespace plugin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

struct Glue : testing::Test {
  // Declared before the host, so the clock is in place while the host is set up and outlives it.
  test::TestClock clock;
  test::PluginHost host{host::LogLevel::Info};
};

TEST_F(Glue, AnErrorGoesToTheStreamAndTheLogAndPauses) {
  ErrorOutput("##key##");
  ErrorOutput("##key##", " \tbad width \r\n");
  // The detail loses the blanks and line ends around it and is put in quotes.
  const auto lines = ElementsAre("Error:##key##", "Error:##key## \"bad width\"");
  EXPECT_THAT(host.takeErrors(), lines);
  EXPECT_THAT(host.takeLog(), lines);
  EXPECT_EQ(clock.elapsed(), 1s);

  // The percent sign must not be read as a format, and here the blanks stay as they are.
  InfoOutput("100%s", " as it is ");
  EXPECT_THAT(host.takeLog(), ElementsAre("100%s \" as it is \""));
  EXPECT_THAT(host.takeErrors(), IsEmpty());
}

TEST(ErrorKeys, FollowTheScanStatus) {
  // The place in the list is the value of the status: entry 3 is no_document, so status 3 gives
  // ##err_kf_no_document##. The order therefore has to match the enumeration.
  const char* const keys[] = {"unknown_error",
                              "unknown_error",
                              "unknown_error",
                              "no_document",
                              "document_jam",
                              "cover_open",
                              "locked",
                              "busy",
                              "invalid_area",
                              "unknown_error",
                              "security_error",
                              "authentication_error",
                              "authentication_error",
                              "authentication_error",
                              "authentication_error",
                              "no_permission",
                              "exceeded_account_quota",
                              "unknown_error",
                              "unknown_error",
                              "unknown_error",
                              "banknote_error",
                              "access_error",
                              "io_error",
                              "timeout",
                              "not_supported",
                              "not_supported_by_device",
                              "unknown_error",
                              "unknown_error"};
  for (uint32_t status = 0; status < std::size(keys); ++status) {
    EXPECT_EQ(StatusToErrorKey(QTRXStatus(status)), std::string("##err_kf_") + keys[status] + "##");
  }
}

TEST_F(Glue, CallBackGetsAnyTextExactlyAndWhatItReturnsRunsAsACoroutine) {
  host.run("function hook() return function() nested = select(2, coroutine.running()) end end");
  // Quotes, a backslash, a line end and closing brackets would break out of a Lua string if they
  // were pasted in as they are, and the rest would run as code.
  const std::string text = "it's \\ \"x\"\n'))) os.exit(1) --";
  RunLuaCallBack(host.lua(), text.c_str());
  EXPECT_THAT(host.takeCallBacks(), ElementsAre(text));
  // The second result of coroutine.running is true on the main thread, so false proves that the
  // returned function ran in a coroutine.
  EXPECT_EQ(host.run("return nested"), "false");
}

TEST_F(Glue, ErrorsOfCallBackAreSwallowed) {
  for (const char* script : {"function CallBack() error('no') end", "CallBack = nil"}) {
    host.run(script);
    RunLuaCallBack(host.lua(), "text");
    // A value left on the stack by a failed call would add up over many reports.
    EXPECT_EQ(lua_gettop(host.lua()), 0);
  }
}

TEST_F(Glue, ATextOfMoreThan1951CharactersIsNotSent) {
  // 1951 characters still arrive. 1952 and 1955 give one error and 1956 gives two, and in these
  // cases nothing is sent.
  for (const auto& [length, errors] : {std::pair{1951, 0u}, {1952, 1u}, {1955, 1u}, {1956, 2u}}) {
    RunLuaCallBack(host.lua(), std::string(length, '\'').c_str());
    EXPECT_EQ(host.takeErrors(), test::Texts(errors, "Error:String too long")) << length;
    EXPECT_EQ(host.takeCallBacks().size(), errors == 0 ? 1u : 0u) << length;
  }
}

TEST(AppendBounded, CutsAtTheEndOfTheBuffer) {
  CallBackText buffer = {};
  EXPECT_EQ(AppendBounded(buffer, std::string(1990, 'a').c_str()), 1990u);
  // The result is the length the whole text would have had, 1990 + 20 = 2010, though only 9 more
  // characters and the terminator fit.
  EXPECT_EQ(AppendBounded(buffer, std::string(20, 'b').c_str()), 2010u);
  EXPECT_EQ(buffer.data(), std::string(1990, 'a') + std::string(9, 'b'));

  buffer.fill('c');
  // A buffer without a terminator counts as full: the result is 2000 + 2, and nothing is written.
  EXPECT_EQ(AppendBounded(buffer, "dd"), 2002u);
  EXPECT_EQ(buffer.back(), 'c');
}

TEST_F(Glue, EachCancelIsSeenOnce) {
  host::signalCancel();
  EXPECT_TRUE(Canceled());
  EXPECT_FALSE(Canceled());
  host::closeCancelEvent();
  EXPECT_FALSE(Canceled());
}

TEST_F(Glue, UnchangedProgressIsRepeatedOnlyAfterTenSeconds) {
  // The 7 is sent at 0 s, held back at 5 s and 9 s, and sent again at 10 s. The 8 goes out at once
  // because it is new. Holding a report back still returns true.
  for (const auto& [pause, value] : {std::pair{0s, 7}, {5s, 7}, {4s, 7}, {1s, 7}, {0s, 8}}) {
    clock.advance(pause);
    EXPECT_TRUE(ReportProgressText(host.lua(), "Job", value));
  }
  host::signalCancel();
  EXPECT_FALSE(ReportProgressText(host.lua(), "Job", 9));
  EXPECT_THAT(host.takeCallBacks(), ElementsAre("Job:%7", "Job:%7", "Job:%8"));
}

TEST_F(Glue, TheTwoProgressFunctionsHoldBackOnlyTheirOwnLastValue) {
  EXPECT_TRUE(ReportProgressText(host.lua(), "Job", 42));
  EXPECT_TRUE(ReportProgress(host.lua(), "Job", 42));
  EXPECT_TRUE(ReportProgressText(host.lua(), "Job", 42));
  // The last two calls are held back, each by the 42 that its own function sent before.
  EXPECT_TRUE(ReportProgress(host.lua(), "Job", 42));
  EXPECT_THAT(host.takeCallBacks(), ElementsAre("Job:%42", "Job:%42"));
}

TEST_F(Glue, AStepsProgressIsMappedIntoItsRange) {
  ProgressRange range = {.L = host.lua(), .text = "Job", .lastReported = 30, .low = 20, .high = 60};
  // 50 percent of the range from 20 to 60 is 40, which is above the last reported 30 and is sent.
  EXPECT_TRUE(MapProgressRange(range, 50));
  host::signalCancel();
  // 45 percent gives 38, less than the 40 already shown. Nothing is reported, and the pending
  // cancel goes unnoticed until 55 percent gives 42.
  EXPECT_TRUE(MapProgressRange(range, 45));
  EXPECT_FALSE(MapProgressRange(range, 55));
  EXPECT_FALSE(range.keepGoing);
  EXPECT_THAT(host.takeCallBacks(), ElementsAre("Job:%40"));
}

}  // namespace
}  // namespace plugin
