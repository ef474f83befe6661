// The SNMP library's start and stop, of which the host notices nothing.
#pragma once

namespace KelvaneFramework {

// Always succeeds.
bool startSnmp();
void stopSnmp();

}  // namespace KelvaneFramework
