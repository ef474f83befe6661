// The responder's lock fixes the time for one operation. It is only a pair of counters that catch
// wrong nesting, and keeps no other thread out.
#pragma once

namespace mdns {

struct mDNS;

void mDNS_Lock(mDNS& m, const char* caller);
void mDNS_Unlock(mDNS& m, const char* caller);

class [[nodiscard]] ResponderLock {
 public:
  ResponderLock(mDNS& m, const char* caller) : m_(m), caller_(caller) { mDNS_Lock(m, caller); }
  ResponderLock(const ResponderLock&) = delete;
  ~ResponderLock() { mDNS_Unlock(m_, caller_); }

 private:
  mDNS& m_;
  const char* caller_;
};

// Stands around a call from inside the lock to code that may take the lock itself.
class [[nodiscard]] CallbackBracket {
 public:
  CallbackBracket(mDNS& m, const char* caller);
  CallbackBracket(const CallbackBracket&) = delete;
  ~CallbackBracket();

 private:
  mDNS& m_;
  const char* caller_;
};

// Both only log.
void checkLockHeld(const mDNS& m, const char* caller);
void checkLockFree(const mDNS& m, const char* caller);

}  // namespace mdns
