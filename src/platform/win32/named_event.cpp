#include "platform/named_event.h"

#include "handle.h"

namespace platform {
namespace {

// Testing and resetting are two calls, which no other thread may come between.
SRWLOCK resetLock = SRWLOCK_INIT;

class KernelEvent : public NamedEvent {
 public:
  explicit KernelEvent(native::Handle event) : event_(std::move(event)) {}

  void set() override { SetEvent(event_.get()); }

  bool reset() override {
    AcquireSRWLockExclusive(&resetLock);
    const bool wasSet = WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0;
    if (wasSet) ResetEvent(event_.get());
    ReleaseSRWLockExclusive(&resetLock);
    return wasSet;
  }

 private:
  const native::Handle event_;
};

std::unique_ptr<NamedEvent> adopt(HANDLE event) {
  return event ? std::make_unique<KernelEvent>(native::Handle(event)) : nullptr;
}

}  // namespace

std::unique_ptr<NamedEvent> NamedEvent::create(const std::string& name) {
  return adopt(CreateEventA(nullptr, /*manual reset*/ TRUE, /*set*/ FALSE, name.c_str()));
}

std::unique_ptr<NamedEvent> NamedEvent::open(const std::string& name) {
  return adopt(OpenEventA(EVENT_ALL_ACCESS, /*inherited*/ FALSE, name.c_str()));
}

}  // namespace platform
