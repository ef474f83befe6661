// Calls of the script's function CallBack. They raise no Lua error and need no memory of our own.
#pragma once

#include <array>
#include <cstddef>

#include "primitives/thread_annotations.h"

struct lua_State;

namespace plugin {

// The host's lock on its Lua state, as the lock analysis sees it. The host takes and gives it up in
// calls that the analysis cannot look into, so only LuaLock says when it is held.
class KF_CAPABILITY("mutex") HostLuaLock {};
inline HostLuaLock hostLuaLock;

class [[nodiscard]] KF_SCOPED_CAPABILITY LuaLock {
 public:
  LuaLock() KF_ACQUIRE(hostLuaLock);
  LuaLock(const LuaLock&) = delete;
  LuaLock& operator=(const LuaLock&) = delete;
  ~LuaLock() KF_RELEASE();
};

using CallBackText = std::array<char, 2000>;

// Appends as much as fits before the terminator, and answers the length that both texts have
// together. A buffer without a terminator is left alone and counts as full.
size_t AppendBounded(CallBackText& buffer, const char* text) noexcept;

// Hands the text to CallBack and runs what that returns as a coroutine. Errors in either are
// swallowed. A text of more than 1951 characters is reported as too long instead.
//
// `L` is running a function of the plug-in. Any thread may call this while that function waits.
void RunLuaCallBack(lua_State* L, const char* text) noexcept;

// CallBack runs under the Lua lock, as may a finalizer, and either may call a function whose
// threads need that lock for their reports. This lends it to them for as long as it lives. For the
// host's thread, while no other is in CallBack.
class [[nodiscard]] LuaLockLoan {
 public:
  LuaLockLoan();
  LuaLockLoan(const LuaLockLoan&) = delete;
  LuaLockLoan& operator=(const LuaLockLoan&) = delete;
  ~LuaLockLoan();

 private:
  int depth_;
};

// How a function of the Lua table ended.
enum class Status {
  Ok,
  Fail,
  False,  // it was cancelled, or had nothing to do
};

// Sends the function's name and the status, as "OpenSource:FAIL", and a message after " - ".
void SendStatus(lua_State* L, const char* function, Status status,
                const char* message = nullptr) noexcept;

}  // namespace plugin
