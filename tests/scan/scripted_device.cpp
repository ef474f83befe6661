/*
 * Stands in for the hardware behind a device: writes are recorded, while reads and control
 * requests are answered from a script. A port holds only a reference to that script, so copies
 * made by createPort share the same stream, queues and records. The mutex covers the recorded
 * writes alone; the planned outcomes and the stream are used without it.
 */
#include "scan/scripted_device.h"

#include <algorithm>

namespace test {

using namespace KelvaneFramework::Common;
using std::chrono::milliseconds;

// Serves as its own description.
class ScriptedDevice::Port final : public ISDevicePort, public ISDeviceInfo {
 public:
  explicit Port(ScriptedDevice& script) : script_(script) {}

  ISDevicePort* createPort() const override { return new Port(script_); }
  void destroyPort(ISDevicePort* port) const override { delete port; }

  // Deletes the port itself, so it fits a port made by createPort, not the temporary that the
  // constructor hands to open.
  bool release() override {
    delete this;
    return true;
  }
  Status open() override { return Status::SUCCESS; }
  bool isOpen() const override { return true; }
  bool close() override { return true; }

  Status write(std::span<const uint8_t> bytes, uint32_t& done, milliseconds) override {
    // An entry {SUCCESS, 100} for a request of 255 bytes records its first 100; accepted must not
    // exceed the size of the request.
    const Write outcome = next(script_.writes, {Status::SUCCESS, bytes.size()});
    done = uint32_t(outcome.accepted);
    const primitives::MutexLock lock(script_.mutex_);
    if (done != 0) script_.requests_.emplace_back(bytes.begin(), bytes.begin() + done);
    return outcome.status;
  }

  Status read(std::span<uint8_t> buffer, uint32_t& done, milliseconds) override {
    auto& stream = script_.stream_;
    if (stream.empty()) script_.reply(script_.standingReply);
    done = uint32_t(std::min(buffer.size(), stream.size()));
    std::copy_n(stream.begin(), done, buffer.begin());
    stream.erase(stream.begin(), stream.begin() + done);
    return done != 0 ? Status::SUCCESS : script_.readStatus;
  }

  Status requestOnEndpointZero(const SControlRequest& request, std::span<uint8_t> data,
                               uint32_t& done, milliseconds) override {
    script_.controlRequests.push_back(request);
    const ControlAnswer answer = next(script_.controlAnswers, {Status::NOT_SUPPORTED});
    // What does not fit the buffer is dropped, unlike the rest of a stream read.
    done = uint32_t(std::min(data.size(), answer.data.size()));
    std::copy_n(answer.data.begin(), done, data.begin());
    return answer.status;
  }

 private:
  template <typename T>
  static T next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    T first = std::move(script.front());
    script.pop_front();
    return first;
  }

  ScriptedDevice& script_;
};

// Its port opens without fail.
ScriptedDevice::ScriptedDevice() { static_cast<void>(open(Port(*this))); }

std::vector<Bytes> ScriptedDevice::requests() const {
  const primitives::MutexLock lock(mutex_);
  return requests_;
}

Bytes ScriptedDevice::opcodes() const {
  Bytes opcodes;
  // The opcode follows the two bytes 1b a8; at() throws if a recorded write was shorter than three
  // bytes.
  for (const Bytes& request : requests()) opcodes.push_back(request.at(2));
  return opcodes;
}

}  // namespace test
