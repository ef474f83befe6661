// The scanner's lock after a process that held it was killed. It lives only while some process has
// it open, on either system.

#include <gmock/gmock.h>

#include <csignal>

#include "desk.h"

namespace test {
namespace {

constexpr char kHolder[] = R"(kf.SetAppKey(arg[1])
local dsm = OpenDSM()
print("opened", dsm:OpenSource(1))
io.read())";

class AbandonedLock : public testing::Test {
 protected:
  AbandonedLock() {
    machine_->record(key_, networkScanner(scanner_.address()));
    writeFile(folder_ / "holder.lua", kHolder);
  }

  std::unique_ptr<Host> openDsm() const {
    auto host = std::make_unique<Host>(*machine_);
    host->require("kf.SetAppKey(" + inLua(key_) + ")");
    host->require("dsm = OpenDSM(); return dsm ~= nil");
    return host;
  }

  // Opens the source in a process of its own, which is killed while it has it open.
  void killAHolder() const {
    const auto holder = machine_->startKfhost({machine_->pathOf(folder_ / "holder.lua"), key_}, {});
    ASSERT_TRUE(holder->waitForOutput("opened\ttrue")) << holder->output();
    holder->signal(SIGKILL);
    EXPECT_EQ(holder->wait(), 128 + SIGKILL);
  }

  const std::unique_ptr<Machine> machine_ = machineUnderTest();
  simulator::Scanner scanner_{smallScanner(1)};
  const std::string key_ = "Software\\kf lock test " + scanner_.address();
  const TempFolder folder_;
};

TEST_F(AbandonedLock, GoesWithItsHolderWhenNoOtherProcessHasItOpen) {
  const std::unique_ptr<Host> before = openDsm();
  killAHolder();
  const std::unique_ptr<Host> after = openDsm();
  for (Host* host : {before.get(), after.get()}) {
    host->require("dsm:OpenSource(1)");
    host->require("dsm:CloseSource()");
  }
}

// It may still be in its job, and this gives it the time of one attempt.
TEST_F(AbandonedLock, CostsOneAttemptWhereAProcessHasItOpen) {
  const std::unique_ptr<Host> other = openDsm();
  other->require("dsm:OpenSource(1)");
  other->require("dsm:CloseSource()");
  killAHolder();
  const std::unique_ptr<Host> after = openDsm();
  const Reply refused = after->call("dsm:OpenSource(1)");
  EXPECT_EQ(refused.results, "false");
  EXPECT_EQ(refused.errors, errorKey("##err_kf_busy##"));
  EXPECT_EQ(refused.callBacks, Texts{"OpenSource:FAIL"});
  after->require("dsm:OpenSource(1)");
}

}  // namespace
}  // namespace test
