#pragma once

#include <deque>
#include <vector>

#include "framework/device/device.h"
#include "primitives/mutex.h"
#include "support/bytes.h"

namespace test {

// An open device whose port plays back prepared replies, whatever it is asked, and records the
// requests. Only the record may be touched while another thread uses the device.
class ScriptedDevice : public KelvaneFramework::Common::SDevice {
 public:
  using Status = KelvaneFramework::Common::SDevicePortStatus;
  using ControlRequest = KelvaneFramework::Common::SControlRequest;

  struct Write {
    Status status = Status::SUCCESS;
    size_t accepted = 0;
  };
  struct ControlAnswer {
    Status status = Status::SUCCESS;
    Bytes data;
  };

  ScriptedDevice();
  ~ScriptedDevice() { close(); }

  // The replies form one stream: what a read leaves goes to the next.
  void reply(const Bytes& bytes) { stream_.insert(stream_.end(), bytes.begin(), bytes.end()); }
  size_t unread() const { return stream_.size(); }

  std::vector<Bytes> requests() const;  // one for each write that moved bytes
  Bytes opcodes() const;

  Bytes standingReply;                       // repeated once the stream is used up
  Status readStatus = Status::SUCCESS;       // without one either; SUCCESS is a closed connection
  std::deque<Write> writes;                  // after these, every write takes all
  std::deque<ControlAnswer> controlAnswers;  // after these, NOT_SUPPORTED
  std::vector<ControlRequest> controlRequests;

 private:
  class Port;

  std::deque<uint8_t> stream_;
  mutable primitives::Mutex mutex_;
  std::vector<Bytes> requests_ KF_GUARDED_BY(mutex_);
};

}  // namespace test
