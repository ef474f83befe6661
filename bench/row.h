// The rows of the benchmark table, and the means to measure them. To add an area: a source file
// with a function that returns its benchmarks, declared below and listed in main.cpp and
// CMakeLists.txt.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Result {
  double ours = 0;
  double reference = 0;
  std::string unit = "ms";  // empty for a count
};

struct Target {
  enum class Kind {
    None,          // ours is only reported
    SpeedAtLeast,  // reference / ours
    CostAtMost,    // ours / reference
  };

  Kind kind = Kind::None;
  double ratio = 0;
};

constexpr Target speedAtLeast(double ratio) { return {Target::Kind::SpeedAtLeast, ratio}; }
constexpr Target costAtMost(double ratio) { return {Target::Kind::CostAtMost, ratio}; }

struct Row {
  std::string work;
  std::string reference;
  Target target;
};

// One run, and the rows that it fills.
struct Benchmark {
  using Results = std::vector<Result>;  // one for each row

  Benchmark(std::vector<Row> filled, std::function<Results()> run)
      : rows(std::move(filled)), measure(std::move(run)) {}
  Benchmark(std::string work, std::string reference, Target target, std::function<Result()> run)
      : rows{{std::move(work), std::move(reference), target}},
        measure([run = std::move(run)] { return Results{run()}; }) {}

  std::vector<Row> rows;
  // Runs in a process of its own, so it may change the environment and measure peak memory. It
  // prepares its data itself, and throws when the work gives a wrong result.
  std::function<Results()> measure;
};

inline constexpr int kRounds = 21;

enum class Clock {
  Thread,  // processor time of the calling thread, which other load on the machine hardly changes
  Wall,    // for work that waits or uses several threads
};

double millisecondsNow(Clock clock);
double millisecondsFor(const std::function<void()>& work, Clock clock);
double median(std::vector<double> values);

// Runs both in turn, round after round, and gives the medians of what they answer. A first round
// only warms up.
Result alternate(const std::function<double()>& ours, const std::function<double()>& reference,
                 int rounds = kRounds);

// Likewise, for the times that they take.
Result compare(const std::function<void()>& ours, const std::function<void()>& reference,
               Clock clock = Clock::Thread, int rounds = kRounds);

// Throws unless `condition` holds.
void require(bool condition, const std::string& failure);

std::vector<Benchmark> codecBenchmarks();
std::vector<Benchmark> cryptoBenchmarks();
std::vector<Benchmark> imagingBenchmarks();
std::vector<Benchmark> throughputBenchmarks();
std::vector<Benchmark> memoryBenchmarks();
std::vector<Benchmark> latencyBenchmarks();

}  // namespace bench
