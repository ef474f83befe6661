// What the host's whole process holds while a paced scanner feeds it.

#include <malloc.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/row.h"
#include "bench/scanner_process.h"
#include "bench/script_host.h"
#include "support/process_usage.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

constexpr double kMebibyte = 1 << 20;

// Each thread keeps some small freed blocks for itself, and takes hundreds of pages to collect
// them.
constexpr double kSettledMemory = 1.02;

// A line of the kernel's account, which counts in KiB.
double mebibytesOf(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word && word != field;) {
  }
  double kibibytes = 0;
  require(bool(status >> kibibytes), "no " + field);
  return kibibytes / 1024;
}

Result measurePeak() {
  constexpr double kPageMebibytes = 4962 * 7014 * 3 / kMebibyte;
  const ScannerProcess scanner(endlessScanner(Blocks::Raw, 1, 1s));
  ScriptHost host(scanner.address());
  // While it draws the first page the scanner falls behind its pace, and then sends at full speed.
  host.run("open(600) getImage() release()");
  malloc_trim(0);
  constexpr char kForgetPeak[] = "5";
  require(bool(std::ofstream("/proc/self/clear_refs") << kForgetPeak << std::flush), "no reset");
  host.run("getImage()");
  return {mebibytesOf("VmHWM:"), 1.5 * kPageMebibytes + 32, "MiB"};
}

Result lastAgainstFirst(const std::vector<double>& samples, const std::string& unit) {
  constexpr ptrdiff_t kCompared = 20;
  return {median({samples.end() - kCompared, samples.end()}),
          median({samples.begin(), samples.begin() + kCompared}), unit};
}

Benchmark::Results measureLongJob() {
  constexpr size_t kPages = 500;
  constexpr auto kTimeToSettle = 5ms;
  const ScannerProcess scanner(endlessScanner(Blocks::Jpeg, 4, 40ms),
                               ScannerProcess::Feeding::OnRequest);
  // Left to itself the heap keeps several MiB of free blocks, now more, now fewer.
  mallopt(M_TRIM_THRESHOLD, 0);
  ScriptHost host(scanner.address());
  std::vector<double> memory(kPages), descriptors(kPages), threads(kPages);
  host.run("open(300) start(" + std::to_string(kPages) + ")");
  for (size_t page = 0; page < kPages; ++page) {
    scanner.feedSheet();
    host.run("nextPage() release()");
    std::this_thread::sleep_for(kTimeToSettle);
    memory[page] = mebibytesOf("VmRSS:");
    descriptors[page] = double(test::openDescriptors());
    threads[page] = double(test::runningThreads());
  }
  host.run("finish()");
  return {lastAgainstFirst(memory, "MiB"), lastAgainstFirst(descriptors, ""),
          lastAgainstFirst(threads, "")};
}

}  // namespace

std::vector<Benchmark> memoryBenchmarks() {
  return {
      {"GetImage at 600 dpi, paced: peak memory", "1.5 times the page plus 32 MiB", costAtMost(1),
       measurePeak},
      {{{"500 paced pages: memory", "the first 20", costAtMost(kSettledMemory)},
        {"500 paced pages: descriptors", "the first 20", costAtMost(1)},
        {"500 paced pages: threads", "the first 20", costAtMost(1)}},
       measureLongJob},
  };
}

}  // namespace bench
