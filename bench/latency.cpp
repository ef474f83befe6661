// The waits that a user could notice. The scanner shares the process here, for the sake of its
// hooks.

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "bench/row.h"
#include "bench/scanner_process.h"
#include "bench/script_host.h"
#include "host/engine.h"
#include "simulator/scanner.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

// The first round only warms up.
Result medianOfRounds(const std::function<double(int round)>& measure) {
  // Callers may rely on the numbering: `measure` gets 0 to kRounds in order, once each, and only
  // the value of round 0 is dropped.
  measure(0);
  std::vector<double> times;
  for (int round = 1; round <= kRounds; ++round) times.push_back(measure(round));
  return {median(times)};
}

Result measureLastBlock(const char* begin, const char* fetch) {
  // By page number: when the host last asked for a block's bytes.
  std::vector<std::atomic<double>> lastAsked(kRounds + 2);
  // Declared after `lastAsked`, and so destroyed before it, because the hook below writes there.
  simulator::Scanner scanner(endlessScanner(Blocks::Jpeg, 1, 150ms));
  scanner.onCommand([&](const simulator::Command& command) {
    // Pages count from 1: round 0 fetches page 1 and round 21 page 22, which takes 23 entries. The
    // feeder does not run empty, so requests for later pages are kept out by the bound.
    if (command.opcode == simulator::Opcode::ReadImage && command.page < lastAsked.size()) {
      lastAsked[command.page] = millisecondsNow(Clock::Wall);
    }
  });
  ScriptHost host(scanner.address());
  host.run(begin);
  return medianOfRounds([&](int round) {
    // The previous page is collected here, so that freeing it does not fall into the measured
    // wait.
    host.run("release()");
    host.run(fetch);
    return millisecondsNow(Clock::Wall) - lastAsked[round + 1];
  });
}

Result measureCancel(const char* begin, const std::string& call) {
  simulator::Scanner scanner(endlessScanner(Blocks::Jpeg, 1, 1s));
  ScriptHost host(scanner.address());
  return medianOfRounds([&](int round) {
    host.run(begin);
    // Each round meets the scanner's blocks and the plug-in's looks at another moment.
    auto cancelled = std::async(std::launch::async, [round] {
      // The delay grows from 50 ms in round 0 to 197 ms in round 21. That is well within the
      // second that a page takes, so the call is still waiting for its page when the cancel comes.
      std::this_thread::sleep_for(50ms + round * 7ms);
      const double time = millisecondsNow(Clock::Wall);
      host::signalCancel();
      return time;
    });
    // The bare call is used, since the script's getImage() and nextPage() would fail for want of a
    // page. Its second result has to be 1, or the round throws.
    host.run("assert(select(2, " + call + ") == 1)");
    // Read before get(), so that waiting for the other thread is not counted.
    const double returned = millisecondsNow(Clock::Wall);
    return returned - cancelled.get();
  });
}

// No scanner is started for this one; the script only opens and closes the manager.
Result measureOpenAndClose() {
  ScriptHost host("127.0.0.1");
  return medianOfRounds(
      [&](int) { return millisecondsFor([&] { host.run("OpenDSM():CloseDSM()"); }, Clock::Wall); });
}

}  // namespace

std::vector<Benchmark> latencyBenchmarks() {
  // The lambdas capture copies of these arrays, because they run after this function has returned.
  constexpr char kOpen[] = "open(300)";
  constexpr char kStartJob[] = "open(300) start()";
  return {
      {"Last block to Lua, GetImage",
       "",
       {},
       [=] { return measureLastBlock(kOpen, "getImage()"); }},
      {"Last block to Lua, GetNextImage",
       "",
       {},
       [=] { return measureLastBlock(kStartJob, "nextPage()"); }},
      {"Cancel to return, GetImage",
       "",
       {},
       [=] { return measureCancel(kOpen, "dsm:GetImage(out)"); }},
      {"Cancel to return, GetNextImage",
       "",
       {},
       [=] { return measureCancel(kStartJob, "dsm:GetNextImage()"); }},
      {"OpenDSM with CloseDSM", "", {}, measureOpenAndClose},
  };
}

}  // namespace bench
