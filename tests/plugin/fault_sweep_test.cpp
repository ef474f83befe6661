/*
 * Repeats a short job with one disturbance at a time, moved from command to command or from
 * CallBack to CallBack, for each pairing of way and road. The atEach functions choose the point,
 * the lambda of the test sets the fault, cancel or close, and one of the expect functions runs the
 * transfer and judges its ending. After each run the job has to recover, so that the next one
 * starts from a working session. A run may lose pages, but it must say so and must not leave a
 * gap.
 */
#include <tuple>

#include "host/engine.h"
#include "plugin/glue/cancel.h"
#include "plugin/short_job.h"
#include "support/wait.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using simulator::Command;
using simulator::Fault;
using simulator::Opcode;
using simulator::State;
using simulator::Status;
using testing::Combine;
using testing::Contains;
using testing::IsEmpty;
using testing::ValuesIn;
namespace fault = simulator::fault;

constexpr auto kReadTimeout = 5s;
constexpr size_t kPartOfAReply = 20;

using Points = bool (*)(const Command& command);

bool anyCommand(const Command&) { return true; }

// A block has no room for a status or a state.
bool framedReply(const Command& command) { return command.opcode != Opcode::ReadImage; }

// All from the first READ to the last question for a page.
bool ofTheScanThread(const Command& command) { return command.block > 0 || command.page > 1; }

using Kind = std::tuple<Way, Road>;

std::string nameOfKind(const testing::TestParamInfo<Kind>& info) {
  return nameOf(std::get<Way>(info.param), std::get<Road>(info.param));
}

struct FaultSweep : testing::WithParamInterface<Kind>, ShortJob {
  FaultSweep() : ShortJob(std::get<Way>(GetParam()), std::get<Road>(GetParam())) {}

  // A sweep ends at its first flaw, which the later runs would only repeat.
  void atEach(Points isPoint, const std::function<void(size_t point)>& run) {
    for (size_t point = 0; point < commands.size() && !HasFailure(); ++point) {
      // The filter looks at the job's listed commands, so the kind of command at a point is known
      // before the run.
      if (!isPoint(commands[point])) continue;
      SCOPED_TRACE(testing::Message()
                   << "at command " << point << ", " << nameOf(commands[point].opcode));
      run(point);
      expectRecovery();
    }
  }

  // The script keeps the text of that CallBack as `chosen`. A job need not report as often in each
  // run, so there may be none.
  void atEachCallBack(const std::string& action, const std::function<void()>& run) {
    // For index 2 the counter `left` goes 1, 0, -1, so the action runs in the third CallBack.
    // Later calls take the counter further down, and it does not run again.
    for (size_t index = 0; index < callBackCount && !HasFailure(); ++index) {
      SCOPED_TRACE(action + " in CallBack " + std::to_string(index));
      rig.run("chosen = '' local left = " + std::to_string(index) +
              " function hook(text) left = left - 1 if left == -1 then chosen = text " + action +
              " end end");
      run();
      expectRecovery();
    }
  }

  // Commands are numbered on through all runs: after 40 commands, point 0 is number 41. Take the
  // number before the transfer starts, because commandCount moves on with it.
  unsigned numberAt(size_t point) const { return commandCount + 1 + unsigned(point); }

  void inject(const Fault& trouble, size_t point, unsigned times = 1) {
    rig.scanner.inject(trouble, {.command = numberAt(point), .times = times});
  }

  void letStallsTimeOut() {
    rig.scanner.whileStalled([this] { clock.advance(kReadTimeout); });
  }

  static void expectNoGap(const Ending& ending) {
    // Pages are known by index from 0. The list 0, 1, 2 passes with 2 + 1 = 3, while 0, 2 fails
    // with 3 against 2.
    EXPECT_TRUE(ending.pages.empty() || ending.pages.back() + 1 == ending.pages.size());
  }

  // GetImage has no other way to tell that the feeder is empty.
  void expectNoComplaint(const Ending& ending) const {
    if (way == Way::GetImage && ending.pages.size() == pagesWanted) return;
    EXPECT_FALSE(ending.failed);
    EXPECT_THAT(ending.errors, IsEmpty());
  }

  void expectLossToBeReported(size_t point, bool mayLookEmpty = false) {
    const Ending ending = transfer();
    expectNoGap(ending);
    // A run may fail or deliver everything, but a short stack without an error is accepted only
    // where the fault looks like an empty feeder.
    EXPECT_TRUE(ending.failed || ending.pages.size() == pagesWanted || mayLookEmpty);
    // GetAllImages has nothing to show for a job that failed.
    if (way != Way::GetAllImages || !ending.failed) {
      // Pages that the scanner had sent in full before the fault must have reached the script.
      EXPECT_GE(ending.pages.size(), pagesSentBefore(point));
    }
    if (ending.failed) tryAgain(ending);
  }

  // A script that goes on as if nothing had happened may be refused, but never gets a bad page.
  void tryAgain(const Ending& first) {
    const Ending second = transfer(Previews::None);
    if (!first.pages.empty() && !second.pages.empty()) {
      // If the first try ended with page 1, the second has to begin at page 2 or later, since an
      // earlier index would be a page delivered twice.
      EXPECT_GT(second.pages.front(), first.pages.back());
    }
  }

  void expectQuietCancel(bool comesInTime) {
    const Ending ending = transfer();
    expectNoGap(ending);
    expectNoComplaint(ending);
    // A late cancel may still find all pages delivered, so a shorter stack is demanded only when
    // it came in time.
    if (comesInTime) {
      EXPECT_LT(ending.pages.size(), pagesWanted);
    }
    tryAgain(ending);
  }
};
INSTANTIATE_TEST_SUITE_P(Of, FaultSweep, Combine(ValuesIn(kWays), ValuesIn(kRoads)), nameOfKind);

TEST_P(FaultSweep, ScannerStates) {
  for (const State state : {State::NoDocument, State::Jam, State::CoverOpen, State::WarmingUp,
                            State::Locked, State::InvalidArea, State::Busy, State::SecurityError,
                            State::Banknote, State::QuotaExceeded}) {
    SCOPED_TRACE(testing::Message() << "state " << int(state));
    atEach(framedReply, [&](size_t point) {
      inject(state, point);
      // At this command NoDocument is also how a stack ends normally, so a job that stops there
      // without an error is right.
      const bool betweenPages = commands[point].opcode == Opcode::ObjectPosition;
      expectLossToBeReported(point, state == State::NoDocument && betweenPages);
    });
  }
}

TEST_P(FaultSweep, Refusals) {
  // A Busy that passes and one that lasts are both tried: the job may get over the first, but has
  // to end with the second.
  const std::pair<Status, unsigned> refusals[] = {{Status::Busy, 1},
                                                  {Status::Busy, simulator::When::kAlways},
                                                  {Status::InUse, 1},
                                                  {Status::NotSupported, 1}};
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(testing::Message() << "status " << int(refusal.first) << " x " << refusal.second);
    atEach(framedReply, [&](size_t point) {
      inject(refusal.first, point, refusal.second);
      expectLossToBeReported(point);
    });
  }
}

TEST_P(FaultSweep, BrokenConnections) {
  const std::pair<const char*, Fault> troubles[] = {
      {"cut", fault::Cut{}},
      {"cut in a reply", fault::Cut{kPartOfAReply}},
      {"stall", fault::Stall{}},
      {"stall in a reply", fault::Stall{kPartOfAReply}}};
  for (const auto& trouble : troubles) {
    SCOPED_TRACE(trouble.first);
    atEach(anyCommand, [&](size_t point) {
      inject(trouble.second, point);
      // For the two cuts this has no effect, as it acts only while the scanner stalls.
      letStallsTimeOut();
      expectLossToBeReported(point);
    });
  }
}

TEST_P(FaultSweep, GarbledReplies) {
  // Noise is as good a raw block as any.
  atEach(road == Road::Plain ? framedReply : anyCommand, [&](size_t point) {
    inject(fault::Garbage{}, point);
    expectLossToBeReported(point);
  });

  SCOPED_TRACE("a reply that comes only when the host has given up and asks something else");
  atEach(anyCommand, [&](size_t point) {
    inject(fault::Stall{}, point);
    // As long as the stalled command is the last one, the clock runs until the host gives up. If
    // number 43 stalls, the late reply is let go once number 44 has come, and must not be taken
    // for its answer.
    rig.scanner.whileStalled([this, stalled = numberAt(point)] {
      commandCount > stalled ? rig.scanner.resume() : clock.advance(kReadTimeout);
    });
    expectLossToBeReported(point);
  });
}

TEST_P(FaultSweep, Cancels) {
  atEach(anyCommand, [&](size_t point) {
    SCOPED_TRACE("by the host");
    atCommand = [this, due = numberAt(point)](const Command& command) {
      if (command.number != due) return;
      host::signalCancel();
      // Moving the clock by the poll interval makes the next look for a cancel due at once.
      clock.advance(plugin::kCancelPollInterval);
    };
    expectQuietCancel(pagesSentBefore(point) < pagesWanted);
  });
  atEach(framedReply, [&](size_t point) {
    SCOPED_TRACE("by the scanner");
    inject(Status::Cancel, point);
    expectQuietCancel(pagesSentBefore(point) < pagesWanted);
  });
  // The last CallBacks may come when all pages are delivered, so no loss of pages is demanded
  // here.
  atEachCallBack("host.cancel()", [&] { expectQuietCancel(false); });
}

// A script has its say in CallBack and between its calls, of which CallBack is told as well.
TEST_P(FaultSweep, Closing) {
  for (const char* closing : {"dsm:CloseSource()", "dsm:CloseDSM()"}) {
    atEachCallBack(closing, [&] {
      const Ending ending = transfer();
      expectNoGap(ending);
      // In a Lua pattern %% is one percent sign. If there is none, the text was no progress
      // report, or no CallBack was reached, and closing there must cause no error.
      if (rig.run("return chosen:find('%%')") == "nil") return expectNoComplaint(ending);
      // In a report of progress it is refused.
      EXPECT_THAT(ending.errors, Contains("Error:##err_kf_busy##"));
      EXPECT_EQ(ending.pages.size(), pagesWanted);
    });
  }
}

// Only with GetNextImage does the script get control back while the scan thread is still at work,
// so the other ways are left out.
struct RunningJobSweep : FaultSweep {};
INSTANTIATE_TEST_SUITE_P(Of, RunningJobSweep,
                         Combine(testing::Values(Way::GetNextImage), ValuesIn(kRoads)), nameOfKind);

TEST_P(RunningJobSweep, ClosingWhileTheScanThreadWaitsForAReply) {
  for (const std::string closing : {"dsm:CloseSource()", "dsm:CloseDSM()"}) {
    for (const bool replyComes : {true, false}) {
      SCOPED_TRACE(closing + (replyComes ? "" : ", and no reply comes"));
      atEach(ofTheScanThread, [&](size_t point) {
        const unsigned due = numberAt(point);
        inject(fault::Stall{}, point);
        // The transfer calls `meanwhile` after it has started the job. As a yield it hands control
        // back to the test with the job still running.
        EXPECT_EQ(rig.run("meanwhile = coroutine.yield coroutine.wrap(transfer)(out)"), "");
        // Closing before the stalled command is sent would test something else, so the test waits
        // for it.
        ASSERT_TRUE(
            eventually([&] { return commandCount >= due; }, "the job to send its commands"));

        // Closing has to cope with a thread whose reply arrives and with one that runs into its
        // timeout.
        replyComes ? rig.scanner.resume() : letStallsTimeOut();
        rig.run(closing);
        expectNoComplaint(collect());
      });
    }
  }
}

}  // namespace
}  // namespace test
