#pragma once

#include <chrono>
#include <thread>

#include "framework/base/shared_ptr.h"
#include "platform/clock.h"

namespace KelvaneFramework {

// A handle on at most one thread. One that it still holds when it is destroyed or started again is
// waited for if `joinOnDestroy` is set, and otherwise runs on.
class SThread : private SNoncopyable {
 public:
  using Procedure = void (*)(void* argument);

  explicit SThread(bool joinOnDestroy) : joinOnDestroy_(joinOnDestroy) {}
  ~SThread() { letGo(); }

  // isStarted tells whether the thread could be made. An exception ends only that thread.
  void start(Procedure procedure, void* argument);
  bool isStarted() const { return thread_.joinable(); }
  void join();

  static void sleep(std::chrono::milliseconds pause) { platform::sleepFor(pause); }

 private:
  void letGo();

  std::thread thread_;
  const bool joinOnDestroy_;
};

}  // namespace KelvaneFramework
