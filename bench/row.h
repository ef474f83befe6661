// A row of the benchmark table, and the means to measure one. To add an area: a source file with a
// function that returns its rows, declared below and listed in main.cpp and CMakeLists.txt.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Result {
  double ours = 0;
  double reference = 0;
  std::string unit = "ms";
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
  // Runs in a process of its own, so it may change the environment and measure peak memory. It
  // prepares its data itself, and throws when the work gives a wrong result.
  std::function<Result()> measure;
};

enum class Clock {
  Thread,  // processor time of the calling thread, which other load on the machine hardly changes
  Wall,    // for work that waits or uses several threads
};

double millisecondsFor(const std::function<void()>& work, Clock clock);
double median(std::vector<double> values);

// Runs both in turn, `rounds` times after one round of warming up, and gives their median times.
Result compare(const std::function<void()>& ours, const std::function<void()>& reference,
               Clock clock = Clock::Thread, int rounds = 21);

// Throws unless `condition` holds.
void require(bool condition, const std::string& failure);

std::vector<Row> codecRows();
std::vector<Row> cryptoRows();
std::vector<Row> imagingRows();

}  // namespace bench
