/*
 * Reads the clocks and takes medians for the benchmarks. compare() wraps two pieces of work in
 * timers and hands them to alternate(), which runs them by turns, so that a slow spell of the
 * machine touches both.
 */
#include "bench/row.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace bench {

double millisecondsNow(Clock clock) {
  timespec time{};
  clock_gettime(clock == Clock::Thread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &time);
  return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

double millisecondsFor(const std::function<void()>& work, Clock clock) {
  const double start = millisecondsNow(clock);
  work();
  return millisecondsNow(clock) - start;
}

// Takes its values by copy, since it sorts them. For 21 values this is the 11th smallest, and for
// 20 also the 11th, with no averaging. An empty list throws.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

Result alternate(const std::function<double()>& ours, const std::function<double()>& reference,
                 int rounds) {
  ours();
  reference();
  std::vector<double> ourValues, referenceValues;
  for (int round = 0; round < rounds; ++round) {
    ourValues.push_back(ours());
    referenceValues.push_back(reference());
  }
  return {median(ourValues), median(referenceValues)};
}

Result compare(const std::function<void()>& ours, const std::function<void()>& reference,
               Clock clock, int rounds) {
  return alternate([&] { return millisecondsFor(ours, clock); },
                   [&] { return millisecondsFor(reference, clock); }, rounds);
}

void require(bool condition, const std::string& failure) {
  if (!condition) throw std::runtime_error(failure);
}

}  // namespace bench
