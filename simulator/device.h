#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "simulator/block_store.h"
#include "simulator/paper_path.h"
#include "simulator/record.h"

namespace simulator {

// The scanner's side of the protocol, without a connection and without faults.
//
//   idle --RESERVE--> reserved --key exchange, login--> admitted --SET WINDOW--> job
//   job --READ--> page --(READ, READ IMAGE) for each block--> job
//   ABORT ends the job; RELEASE and a lost connection lead back to idle.
class Device {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  // Shared, so that a block is sent from where it lies.
  using Reply = std::shared_ptr<const Bytes>;

  class Surroundings {
   public:
    virtual void pageStarted(const ServedPage& page) = 0;
    virtual void keyAgreed(const Bytes& key) = 0;
    virtual void loginTried(const Login& login) = 0;
    virtual void pauseUntil(Instant time) = 0;

   protected:
    virtual ~Surroundings() = default;
  };

  Device(const Settings& settings, Surroundings& surroundings);

  // Tells which page and block the command is about.
  void locate(Command& command) const;
  // Throws when the host is out of step.
  Reply execute(const Command& command);
  void reset();

  // These three alone may be called from any thread.
  void loadFeeder(unsigned sheets) { paper_.loadFeeder(sheets); }
  void pressStart() { startPressed_ = true; }
  bool reserved() const { return reserved_; }

 private:
  struct PageUnderWay {
    unsigned number;
    BlockStore::Blocks blocks;
    Instant start;
    size_t next = 0;
    bool announced = false;
  };

  bool understands(Opcode opcode) const;
  bool paperInFeeder() const;
  Bytes answer(Opcode opcode, ByteView request);
  Bytes reserve();
  Bytes exchangeKey(ByteView request);
  Bytes logIn(ByteView request);
  Bytes checkStart(ByteView request);
  Bytes setWindow(ByteView request);
  Bytes positionPage();
  Bytes announceBlock();
  Reply sendBlock();
  bool startPage();
  void endJob();

  const Settings& settings_;
  Surroundings& surroundings_;
  PaperPath paper_;
  BlockStore store_;
  unsigned warmUpRounds_;
  unsigned startPolls_ = 0;
  std::atomic<bool> startPressed_ = false;
  std::atomic<bool> reserved_ = false;

  std::optional<Cipher> cipher_;
  bool loggedIn_ = false;
  bool upright_ = false;
  std::optional<Job> job_;
  std::optional<PageUnderWay> page_;
};

}  // namespace simulator
