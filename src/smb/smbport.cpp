#include "smb/smbport.h"

#include "smb/client/device.h"
#include "smb/port/port.h"

namespace smb {
namespace {

constinit bool clientUp = false;

Error smb_client_init() { return smb_device_load(ModuleEvent::Load); }
// An unload waits for however long it takes to succeed.
void smb_client_cleanup() { static_cast<void>(smb_device_load(ModuleEvent::Unload)); }

}  // namespace

Error smbport_init() {
  if (clientUp) return Error::None;
  if (const Error error = smbp_init(); failed(error)) return error;
  const Error error = smb_client_init();
  clientUp = !failed(error);
  if (!clientUp) smbp_cleanup();
  return error;
}

void smbport_cleanup() {
  if (!clientUp) return;
  smb_client_cleanup();
  smbp_cleanup();
  clientUp = false;
}

}  // namespace smb
