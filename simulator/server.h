#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "simulator/device.h"
#include "simulator/fault_plan.h"
#include "simulator/network.h"

namespace simulator {

// The thread behind a Scanner: it carries requests to the device and replies back, lets faults
// strike on the way, and keeps the record.
class Server final : private Device::Surroundings {
 public:
  // What the thread shares with the scanner's users.
  struct Shared {
    FaultPlan faults;
    std::function<void(const Command&)> onCommand;
    std::function<void(const ServedPage&)> onPage;
    std::function<void()> whileStalled;

    std::vector<Command> commands;
    Bytes received;
    std::vector<ServedPage> pages;
    std::vector<Login> logins;
    Bytes sessionKey;

    bool connected = false;
    bool stalled = false;
    bool stopping = false;
  };

  explicit Server(Settings settings);
  ~Server() override;

  const Settings& settings() const { return settings_; }
  const std::string& address() const { return listener_.address(); }
  Device& device() { return device_; }

  template <typename T>
  T get(T Shared::*member) {
    const std::lock_guard lock(mutex_);
    return shared_.*member;
  }

  template <typename Change>
  void update(const Change& change) {
    const std::lock_guard lock(mutex_);
    change(shared_);
    changed_.notify_all();
  }

  template <typename T>
  void set(T Shared::*member, T value) {
    update([&](Shared& shared) { shared.*member = std::move(value); });
  }

  // False when the time came first.
  bool waitUntil(Device::Instant time, const std::function<bool(const Shared&)>& condition);

 private:
  void run();
  void serve(Connection& host);
  bool listen(Connection& host, std::optional<std::chrono::milliseconds> limit);
  void accept(Bytes request);
  bool answer(Connection& host, const Command& command);
  Device::Reply replyTo(const Command& command);
  bool stall(Connection& host);

  void pageStarted(const ServedPage& page) override;
  void keyAgreed(const Bytes& key) override;
  void loginTried(const Login& login) override;
  void pauseUntil(Device::Instant time) override;

  const Settings settings_;
  Listener listener_;
  Device device_;

  std::mutex mutex_;
  std::condition_variable changed_;
  Shared shared_;  // guarded by mutex_

  // The thread's own.
  Bytes input_;
  std::deque<Command> unanswered_;
  unsigned commandCount_ = 0;

  std::thread thread_;
};

}  // namespace simulator
