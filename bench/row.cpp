#include "bench/row.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace bench {
namespace {

double millisecondsNow(Clock clock) {
  timespec time{};
  clock_gettime(clock == Clock::Thread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &time);
  return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

}  // namespace

double millisecondsFor(const std::function<void()>& work, Clock clock) {
  const double start = millisecondsNow(clock);
  work();
  return millisecondsNow(clock) - start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

Result compare(const std::function<void()>& ours, const std::function<void()>& reference,
               Clock clock, int rounds) {
  ours();
  reference();
  std::vector<double> ourTimes, referenceTimes;
  for (int round = 0; round < rounds; ++round) {
    ourTimes.push_back(millisecondsFor(ours, clock));
    referenceTimes.push_back(millisecondsFor(reference, clock));
  }
  return {median(ourTimes), median(referenceTimes)};
}

void require(bool condition, const std::string& failure) {
  if (!condition) throw std::runtime_error(failure);
}

}  // namespace bench
