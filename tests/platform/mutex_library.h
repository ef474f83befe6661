// Stands in front of two calls of the C library that the shared mutex makes, so that a test can
// stop the process that makes it, or have the library refuse a clock. Linux only.
#pragma once

namespace test {

// From now on this process stops itself (SIGSTOP) halfway through the making of a shared mutex, as
// a terminal's Ctrl-Z or a debugger may stop a process there. A process that it forks does the
// same.
void stopHalfwayThroughMakingAMutex();

// While it lives, pthread_mutex_clocklock refuses every clock but the time of day, as the GNU C
// library before 2.35 does for a mutex that inherits its waiters' priority. So do the processes
// that are forked meanwhile; their refusals count here as well.
class MonotonicClockRefused {
 public:
  MonotonicClockRefused();
  MonotonicClockRefused(const MonotonicClockRefused&) = delete;
  MonotonicClockRefused& operator=(const MonotonicClockRefused&) = delete;
  ~MonotonicClockRefused();

  int refusals() const;
};

}  // namespace test
