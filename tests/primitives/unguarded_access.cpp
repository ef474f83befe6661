// Must not compile where the lock analysis runs: it writes a guarded member without its lock.
#include "primitives/mutex.h"

class Counter {
 public:
  void add() {
    const primitives::MutexLock lock(mutex_);
    ++count_;
  }
  void addUnguarded() { ++count_; }

 private:
  primitives::Mutex mutex_;
  int count_ KF_GUARDED_BY(mutex_) = 0;
};

int main() {
  Counter counter;
  counter.add();
  counter.addUnguarded();
}
