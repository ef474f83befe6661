// A function with its first arguments bound, to be called with a piece of text.
#pragma once

#include <utility>

#include "framework/base/kf_string.h"
#include "framework/base/shared_ptr.h"

namespace KelvaneFramework {

// Binds a reference where a value would be copied.
template <typename T>
class SInvokerRefWrapper {
 public:
  explicit SInvokerRefWrapper(T& referent) : referent_(&referent) {}
  operator T&() const { return *referent_; }

 private:
  T* referent_;
};

class SInvokerStorageBase {
 public:
  virtual ~SInvokerStorageBase() = default;
  virtual bool call(const TKFString& piece) const = 0;
};

template <typename F, typename A1>
class SInvokerStorage1 final : public SInvokerStorageBase {
 public:
  SInvokerStorage1(F function, A1 first) : function_(function), first_(std::move(first)) {}
  bool call(const TKFString& piece) const override { return function_(first_, piece); }

 private:
  F function_;
  A1 first_;
};

template <typename F, typename A1, typename A2>
class SInvokerStorage2 final : public SInvokerStorageBase {
 public:
  SInvokerStorage2(F function, A1 first, A2 second)
      : function_(function), first_(std::move(first)), second_(std::move(second)) {}
  bool call(const TKFString& piece) const override { return function_(first_, second_, piece); }

 private:
  F function_;
  A1 first_;
  A2 second_;
};

// Copies share the bound arguments.
class SInvoker {
 public:
  explicit SInvoker(SInvokerStorageBase* storage) : storage_(storage) {}
  bool operator()(const TKFString& piece) const { return storage_->call(piece); }

 private:
  SSharedPtr<SInvokerStorageBase> storage_;
};

template <typename F, typename A1>
SInvoker MakeInvoker(F function, A1 first) {
  return SInvoker(new SInvokerStorage1<F, A1>(function, std::move(first)));
}

template <typename F, typename A1, typename A2>
SInvoker MakeInvoker(F function, A1 first, A2 second) {
  return SInvoker(new SInvokerStorage2<F, A1, A2>(function, std::move(first), std::move(second)));
}

}  // namespace KelvaneFramework
