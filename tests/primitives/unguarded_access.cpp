// Must not compile where the lock analysis runs: it writes a guarded member without its lock, takes
// a lock that ends before the statement does, and calls without the SMB client's global lock a
// function that needs it.
#include "primitives/mutex.h"
#include "smb/client/connection_object.h"

class Counter {
 public:
  void add() {
    const primitives::MutexLock lock(mutex_);
    ++count_;
  }
  void addUnguarded() { ++count_; }
  void lockForNothing() { primitives::MutexLock{mutex_}; }

 private:
  primitives::Mutex mutex_;
  int count_ KF_GUARDED_BY(mutex_) = 0;
};

void holdWithoutTheLock(smb::ConnectionObject& object) { smb::smb_conn_hold(object); }

void holdUnderTheLock(smb::ConnectionObject& object) {
  const smb::Locked lock(smb::globalLock());
  smb::smb_conn_hold(object);
}

int main() {
  Counter counter;
  counter.add();
  counter.addUnguarded();
  counter.lockForNothing();
  smb::ConnectionObject object;
  holdUnderTheLock(object);
  holdWithoutTheLock(object);
}
