#include "platform/named_mutex.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "shared_object.h"

namespace platform {
namespace {

// The system's own timed wait would end early or late when the time of day is set.
constexpr Duration kPollInterval = std::chrono::milliseconds(5);

static_assert(sizeof(pthread_mutex_t) <= native::SharedObject::kSize);

void initializeMutex(void* memory) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(static_cast<pthread_mutex_t*>(memory), &attributes);
  pthread_mutexattr_destroy(&attributes);
}

class RobustMutex : public NamedMutex {
 public:
  explicit RobustMutex(std::unique_ptr<native::SharedObject> object) : object_(std::move(object)) {}

  ~RobustMutex() override {
    // The owner's list of robust mutexes leads through this memory, which must therefore stay.
    if (depth_ > 0) static_cast<void>(object_.release());
  }

  Outcome lock(Duration limit) override {
    const Deadline deadline(limit);
    int error = 0;
    while ((error = pthread_mutex_trylock(mutex())) == EBUSY && !deadline.passed()) {
      std::this_thread::sleep_for(std::min(deadline.nextBlock(), kPollInterval));
    }
    if (error != 0 && error != EOWNERDEAD) return Outcome::NotOwned;
    if (error == EOWNERDEAD) {
      pthread_mutex_consistent(mutex());
      depth_ = 0;
    }
    owner_ = std::this_thread::get_id();
    ++depth_;
    return error == 0 ? Outcome::Owned : Outcome::OwnerDied;
  }

  void unlock() override {
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ == 0) owner_ = std::thread::id();
    pthread_mutex_unlock(mutex());
  }

 private:
  pthread_mutex_t* mutex() const { return static_cast<pthread_mutex_t*>(object_->memory()); }

  std::unique_ptr<native::SharedObject> object_;
  // Who has locked it through this object, and how often. Only the owner changes them.
  std::atomic<std::thread::id> owner_;
  std::atomic<int> depth_ = 0;
};

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::open(const std::string& name) {
  auto object = native::SharedObject::open("mutex", name, initializeMutex);
  return object && object->map() ? std::make_unique<RobustMutex>(std::move(object)) : nullptr;
}

}  // namespace platform
