#pragma once

#include <atomic>

#include "framework/device/callback.h"

namespace plugin {

// What the scan session asks before each command, and so the way to make it answer CANCEL. All
// members may be called from any thread.
class KvCallback : public KelvaneFramework::Common::ISCallback {
 public:
  bool invoke(const KelvaneFramework::Common::SCallbackProgress*) override {
    return !m_abortOnce.exchange(false) && !m_interrupted;
  }

  // Stops the next operation that asks, whenever that is.
  void abortOnce() { m_abortOnce = true; }

  // Stops every operation until resume(). A single stop could go to the session's keep-alive thread
  // and leave the thread that it was meant for waiting for the scanner's panel.
  void interrupt() { m_interrupted = true; }
  void resume() { m_interrupted = false; }

  void clear() { m_abortOnce = m_interrupted = false; }

 private:
  std::atomic<bool> m_abortOnce = false;
  std::atomic<bool> m_interrupted = false;
};

}  // namespace plugin
