#include "platform/named_event.h"

#include <unistd.h>

#include "primitives/mutex.h"
#include "shared_object.h"

namespace platform {
namespace {

// Testing and resetting are two calls, which no other thread may come between.
constinit primitives::Mutex resetMutex;

// The file's first byte. An event is opened for every look at it, and mapping and unmapping it each
// time would interrupt all other threads of the process.
class SharedFlag : public NamedEvent {
 public:
  explicit SharedFlag(std::unique_ptr<native::SharedObject> object) : object_(std::move(object)) {}

  void set() override { store(1); }

  bool reset() override {
    const primitives::MutexLock lock(resetMutex);
    return takeFlag();
  }

 private:
  bool takeFlag() KF_REQUIRES(resetMutex) {
    char flag = 0;
    return pread(object_->file(), &flag, sizeof flag, 0) > 0 && flag != 0 && store(0);
  }

  bool store(char flag) const { return pwrite(object_->file(), &flag, sizeof flag, 0) > 0; }

  std::unique_ptr<native::SharedObject> object_;
};

std::unique_ptr<NamedEvent> openEvent(const std::string& name,
                                      native::SharedObject::Initializer initialize) {
  // An event is made before anything looks at it, so no opening meets its maker at work: one that
  // met another process making or removing it would find no event.
  auto object =
      native::SharedObject::open("event", name, initialize, Deadline(Duration::zero())).object;
  return object ? std::make_unique<SharedFlag>(std::move(object)) : nullptr;
}

}  // namespace

std::unique_ptr<NamedEvent> NamedEvent::create(const std::string& name) {
  return openEvent(name, [](void*) {});
}

std::unique_ptr<NamedEvent> NamedEvent::open(const std::string& name) {
  return openEvent(name, nullptr);
}

}  // namespace platform
