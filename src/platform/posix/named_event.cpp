#include "platform/named_event.h"

#include <atomic>
#include <new>

#include "shared_object.h"

namespace platform {
namespace {

using Flag = std::atomic<bool>;
static_assert(Flag::is_always_lock_free);

class SharedFlag : public NamedEvent {
 public:
  explicit SharedFlag(std::unique_ptr<native::SharedObject> object) : object_(std::move(object)) {}

  void set() override { flag() = true; }
  bool reset() override { return flag().exchange(false); }

 private:
  Flag& flag() const { return *static_cast<Flag*>(object_->memory()); }

  std::unique_ptr<native::SharedObject> object_;
};

std::unique_ptr<NamedEvent> openEvent(const std::string& name,
                                      native::SharedObject::Initializer initialize) {
  auto object = native::SharedObject::open("event", name, initialize);
  return object ? std::make_unique<SharedFlag>(std::move(object)) : nullptr;
}

}  // namespace

std::unique_ptr<NamedEvent> NamedEvent::create(const std::string& name) {
  return openEvent(name, [](void* memory) { new (memory) Flag(false); });
}

std::unique_ptr<NamedEvent> NamedEvent::open(const std::string& name) {
  return openEvent(name, nullptr);
}

}  // namespace platform
