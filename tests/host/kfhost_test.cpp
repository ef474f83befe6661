/*
 * Runs the host as a real child process from a temporary folder, with a probe in place of its
 * plug-in, and judges it by exit status, output and log. A test writes its script to a file and
 * starts the program with that and two arguments. Copying the program lets a test choose, or
 * remove, the plug-in beside it.
 */
#include <gmock/gmock.h>

#include <csignal>

#include "platform/process.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using testing::HasSubstr;

// A copy of the program, with another plug-in beside it.
class KfHost : public testing::Test {
 protected:
  KfHost() {
    for (const char* name : {"kfhost", "libkf_host.so"}) {
      std::filesystem::copy(platform::programFolder() + name, folder_ / name);
    }
    // The copy gets the name kf.so, under which the host looks for its plug-in.
    std::filesystem::copy(PROBE_PLUGIN, folder_ / "kf.so");
    std::filesystem::create_directory(script_.parent_path());
  }

  std::vector<std::string> commandFor(const char* text) {
    test::writeFile(script_, text);
    // The last argument has a space in it, so a host that joined and split its arguments again
    // would be found out.
    return {folder_ / "kfhost", script_, "one", "two words"};
  }

  const test::TempFolder folder_;
  const std::filesystem::path script_ = folder_ / "scripts/job.lua";
};

TEST_F(KfHost, GivesTheScriptItsArgumentsAndFolderAndThePluginItsLog) {
  const std::string log = folder_ / "log";
  test::ChildProcess host(commandFor("print(arg[0], #arg, arg[2], pathOfPixmotApp, ...)"),
                          {"KF_HOST_LOG=" + log});
  EXPECT_EQ(host.wait(), 0);
  // arg[0] is the script and #arg counts just the two arguments behind it; the dots pass the same
  // two once more.
  EXPECT_EQ(host.output(), script_.string() + "\t2\ttwo words\t" + script_.parent_path().string() +
                               "\tone\ttwo words\n");
  EXPECT_EQ(test::readFile(log), "INFO registered [probe:7]\n");
}

TEST_F(KfHost, FailsWithTheReason) {
  const auto expectFailure = [this](const char* script, const char* reason) {
    const test::Outcome outcome = test::run(commandFor(script));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.output, HasSubstr(reason));
  };
  expectFailure("error('out of paper')", "job.lua:1: out of paper");
  // An error value need not be a string; a table is reported in its printed form.
  expectFailure("error({})", "table: ");
  expectFailure("if", "unexpected symbol");
  // This comes last because the cases above need the plug-in to reach their scripts.
  std::filesystem::remove(folder_ / "kf.so");
  expectFailure("", "cannot load the plug-in");
}

TEST_F(KfHost, AnInterruptSignalsTheCancelEventEveryTime) {
  // The script flushes its prompt because output to a pipe would otherwise stay in the buffer and
  // the test would never send the signal. Its own limit of 30 seconds ends the loop if no cancel
  // arrives.
  test::ChildProcess host(
      commandFor("for i = 1, 2 do print('waiting ' .. i) io.flush() local start = host.clock() "
                 "repeat host.sleep(1) assert(host.clock() - start < 30, 'no cancel came') "
                 "until cancelled() end"));
  // The second prompt appears only after the script has taken the first cancel and reset the
  // event, so the two signals cannot merge into one.
  for (const char* prompt : {"waiting 1", "waiting 2"}) {
    ASSERT_TRUE(host.waitForOutput(prompt));
    host.signal(SIGINT);
  }
  EXPECT_EQ(host.wait(), 0) << host.output();
}

}  // namespace
