// The framework's shared ownership.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace KelvaneFramework {

class SNoncopyable {
 public:
  SNoncopyable(const SNoncopyable&) = delete;
  SNoncopyable& operator=(const SNoncopyable&) = delete;

 protected:
  SNoncopyable() = default;
  ~SNoncopyable() = default;
};

// The count of an object's owners. The last release destroys the object and then this block.
class SSPCountedBase : private SNoncopyable {
 public:
  virtual ~SSPCountedBase() = default;

  void addRef() { ++useCount_; }
  void release() {
    if (--useCount_ != 0) return;
    dispose();
    delete this;
  }

 private:
  virtual void dispose() = 0;

  std::atomic<int32_t> useCount_ = 1;
};

template <typename T>
class SSPCountedImpl final : public SSPCountedBase {
 public:
  explicit SSPCountedImpl(T* object) : object_(object) {}

 private:
  void dispose() override { delete object_; }

  T* object_;
};

// Copies may be made and dropped on different threads; one handle belongs to one thread at a time.
template <typename T>
class SSharedPtr {
 public:
  SSharedPtr() = default;

  // Takes the object over, and deletes it even when this throws.
  template <typename Derived>
  explicit SSharedPtr(Derived* object) : object_(object) {
    std::unique_ptr<Derived> guard(object);
    if (object) count_ = new SSPCountedImpl<Derived>(object);
    guard.release();
  }

  SSharedPtr(const SSharedPtr& other) : object_(other.object_), count_(other.count_) {
    if (count_) count_->addRef();
  }
  SSharedPtr(SSharedPtr&& other) noexcept { swap(other); }
  SSharedPtr& operator=(SSharedPtr other) noexcept {
    swap(other);
    return *this;
  }
  ~SSharedPtr() {
    if (count_) count_->release();
  }

  void reset() { *this = SSharedPtr(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  void swap(SSharedPtr& other) noexcept {
    std::swap(object_, other.object_);
    std::swap(count_, other.count_);
  }

  T* object_ = nullptr;
  SSPCountedBase* count_ = nullptr;
};

}  // namespace KelvaneFramework
