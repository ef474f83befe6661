// Prints the benchmark table, in Markdown. An argument keeps the benchmarks with a row whose work
// contains it, with all their rows.
// The exit status tells whether every row could be measured; a missed target only shows in its row.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "bench/row.h"

namespace bench {
namespace {

// The order here is the order of the rows in the output. Calling these functions only lists the
// benchmarks; nothing is measured until measure() runs.
constexpr std::array kAreas = {
    codecBenchmarks,      cryptoBenchmarks, imagingBenchmarks,
    throughputBenchmarks, memoryBenchmarks, latencyBenchmarks,
};

constexpr size_t kColumns = 7;
using Cells = std::array<std::string, kColumns>;

class Table {
 public:
  // Only the first two columns are fitted to their text, which is known in advance. The others
  // hold results, and rows are printed as soon as their benchmark is done.
  explicit Table(const std::vector<Benchmark>& benchmarks) {
    for (const Benchmark& benchmark : benchmarks) {
      for (const Row& row : benchmark.rows) {
        widths_[0] = std::max(widths_[0], row.work.size());
        widths_[1] = std::max(widths_[1], row.reference.size());
      }
    }
  }

  void printHead() const {
    print({"Work", "Reference", "Ours", "Theirs", "Ratio", "Target", "Met"});
    Cells rules;
    for (size_t i = 0; i < kColumns; ++i) rules[i].assign(widths_[i], '-');
    print(rules);
  }

  void print(const Cells& cells) const {
    for (size_t i = 0; i < kColumns; ++i) {
      std::cout << "| " << std::left << std::setw(int(widths_[i])) << cells[i] << ' ';
    }
    // endl and not '\n', because the flush matters. A child leaves through _Exit, which would drop
    // buffered text, and text still buffered at a fork would be in both processes.
    std::cout << '|' << std::endl;
  }

 private:
  // Least widths: "FAILED" needs 6, ">= 0.70" needs 7 and "speed 0.75" needs 10. Longer text is
  // not cut, it only pushes the row out of line.
  std::array<size_t, kColumns> widths_ = {4, 9, 11, 11, 10, 7, 6};
};

std::string fixed(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << value;
  return text.str();
}

std::string amount(double value, const std::string& unit) {
  return unit.empty() ? std::to_string(int(value)) : fixed(value) + ' ' + unit;
}

Cells cellsOf(const Row& row, const Result& result) {
  const std::string ours = amount(result.ours, result.unit);
  // The four cells left out are empty strings.
  if (row.target.kind == Target::Kind::None) return {row.work, row.reference, ours};

  const bool isSpeed = row.target.kind == Target::Kind::SpeedAtLeast;
  const double ratio = isSpeed ? result.reference / result.ours : result.ours / result.reference;
  // Speed puts the reference on top, cost puts ours there: 10 ms against a reference of 8 ms is
  // speed 0.80 or cost 1.25. The unrounded ratio decides, so 0.696 prints as 0.70 and still misses
  // a target of 0.70.
  const bool isMet = isSpeed ? ratio >= row.target.ratio : ratio <= row.target.ratio;
  return {row.work,
          row.reference,
          ours,
          amount(result.reference, result.unit),
          (isSpeed ? "speed " : "cost ") + fixed(ratio),
          (isSpeed ? ">= " : "<= ") + fixed(row.target.ratio),
          isMet ? "yes" : "NO"};
}

int measureAndPrint(const Benchmark& benchmark, const Table& table) {
  try {
    const Benchmark::Results results = benchmark.measure();
    for (size_t i = 0; i < benchmark.rows.size(); ++i) {
      // at() throws when a benchmark gives fewer results than it has rows, and the benchmark then
      // counts as failed.
      table.print(cellsOf(benchmark.rows[i], results.at(i)));
    }
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << benchmark.rows.front().work << ": " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}

bool runInOwnProcess(const Benchmark& benchmark, const Table& table) {
  const pid_t child = fork();
  // An ordinary exit would wait for the threads of the logging library, which only the parent has.
  if (child == 0) std::_Exit(measureAndPrint(benchmark, table));
  int status = 0;
  // A status of 0 means an ordinary exit with success, in which case the child has printed the
  // rows itself. A failed fork, a failed exit and a death by signal all lead to the FAILED rows
  // below.
  if (child > 0 && waitpid(child, &status, 0) == child && status == 0) return true;
  for (const Row& row : benchmark.rows) {
    table.print({row.work, row.reference, "", "", "", "", "FAILED"});
  }
  return false;
}

std::vector<Benchmark> benchmarksMatching(const char* filter) {
  const auto matches = [filter](const Row& row) { return strcasestr(row.work.c_str(), filter); };
  std::vector<Benchmark> benchmarks;
  for (const auto area : kAreas) {
    for (Benchmark& benchmark : area()) {
      // One matching row keeps the whole benchmark, since a single run fills all its rows. The
      // match ignores case.
      if (std::ranges::any_of(benchmark.rows, matches)) benchmarks.push_back(std::move(benchmark));
    }
  }
  return benchmarks;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const char* filter = argc > 1 ? argv[1] : "";
  const auto benchmarks = bench::benchmarksMatching(filter);
  if (benchmarks.empty()) {
    std::cerr << "No row's work contains \"" << filter << "\".\n";
    return EXIT_FAILURE;
  }
  const bench::Table table(benchmarks);
  table.printHead();
  bool allMeasured = true;
  // `&=` does not short-circuit, so the remaining benchmarks still run after one has failed.
  for (const auto& benchmark : benchmarks) allMeasured &= bench::runInOwnProcess(benchmark, table);
  return allMeasured ? EXIT_SUCCESS : EXIT_FAILURE;
}
