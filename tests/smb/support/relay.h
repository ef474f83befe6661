#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "primitives/mutex.h"
#include "smb/support/peer.h"

namespace test {

// Stands between the client and a server, for one connection after another, and passes on whole
// NetBIOS packets.
class Relay {
 public:
  // Passes the packet on to `receiver`, in whatever way, and answers false to cut the connection.
  // It runs on the relay's thread.
  using Hook = std::function<bool(Bytes& packet, Connection& receiver)>;

  explicit Relay(const SmbAddress& server);
  ~Relay();

  const SmbAddress& address() const { return listener_.address(); }

  // An empty hook passes packets on as they are.
  void onRequest(Hook hook) {
    const primitives::MutexLock lock(mutex_);
    requestHook_ = std::move(hook);
  }
  void onReply(Hook hook) {
    const primitives::MutexLock lock(mutex_);
    replyHook_ = std::move(hook);
  }

  // The commands that the client has sent since the last call.
  Bytes takeCommands();

 private:
  void serve(Connection client);
  bool pass(Connection& sender, Connection& receiver, bool isRequest);

  const SmbAddress server_;
  Listener listener_;
  std::atomic<bool> stopping_ = false;

  primitives::Mutex mutex_;
  Hook requestHook_ KF_GUARDED_BY(mutex_);
  Hook replyHook_ KF_GUARDED_BY(mutex_);
  Bytes commands_ KF_GUARDED_BY(mutex_);

  std::thread thread_;
};

}  // namespace test
