#include "platform/named_mutex.h"

#include "handle.h"

namespace platform {
namespace {

class KernelMutex : public NamedMutex {
 public:
  explicit KernelMutex(native::Handle mutex) : mutex_(std::move(mutex)) {}

  Outcome lock(Duration limit) override {
    const Deadline deadline(limit);
    DWORD result = WAIT_FAILED;
    do {
      const auto block = std::chrono::ceil<std::chrono::milliseconds>(deadline.nextBlock());
      result = WaitForSingleObject(mutex_.get(), static_cast<DWORD>(block.count()));
    } while (result == WAIT_TIMEOUT && !deadline.passed());
    if (result == WAIT_OBJECT_0) return Outcome::Owned;
    return result == WAIT_ABANDONED ? Outcome::OwnerDied : Outcome::NotOwned;
  }

  void unlock() override { ReleaseMutex(mutex_.get()); }

 private:
  const native::Handle mutex_;
};

// A backslash would lead into another folder of the kernel's objects.
std::string escaped(std::string name) {
  for (size_t at = 0; (at = name.find('\\', at)) != name.npos;) name.replace(at, 1, "%5C");
  return name;
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::open(const std::string& name) {
  native::Handle mutex(CreateMutexA(nullptr, FALSE, escaped(name).c_str()));
  return mutex ? std::make_unique<KernelMutex>(std::move(mutex)) : nullptr;
}

}  // namespace platform
