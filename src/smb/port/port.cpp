#include "smb/port/port.h"

#include "platform/random.h"
#include "smb/port/debug_print.h"
#include "smb/port/kernel.h"
#include "smb/port/socket.h"

namespace smb {

Error smbp_init() {
  const Locked lock(globalLock());
  startKernel();
  const Error error = orOutOfMemory(startSocketLayer);
  if (failed(error)) stopKernel();
  return error;
}

void smbp_cleanup() {
  const Locked lock(globalLock());
  smbp_sock_cleanup();
  stopKernel();
}

Error smbp_read_random(std::span<uint8_t> buffer) {
  if (platform::randomBytes(buffer)) return Error::None;
  debugPrint("smbp_read_random: can't generate randomness");
  return Error::Io;
}

}  // namespace smb
