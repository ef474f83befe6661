#include "smb/port/port.h"

#include <utility>

#include "platform/random.h"
#include "smb/port/debug_print.h"
#include "smb/port/kernel.h"
#include "smb/port/socket.h"

namespace smb {
namespace {

constinit bool started KF_GUARDED_BY(globalLock()) = false;

}  // namespace

Error smbp_init() {
  const Locked lock(globalLock());
  if (started) return Error::None;
  if (const Error error = startKernel(); failed(error)) return error;
  const Error error = orOutOfMemory(startSocketLayer);
  started = !failed(error);
  if (!started) stopKernel();
  return error;
}

void smbp_cleanup() {
  const Locked lock(globalLock());
  if (!std::exchange(started, false)) return;
  smbp_sock_cleanup();
  stopKernel();
}

Error smbp_read_random(std::span<uint8_t> buffer) {
  if (platform::randomBytes(buffer)) return Error::None;
  debugPrint("smbp_read_random: can't generate randomness");
  return Error::Io;
}

}  // namespace smb
