#include "framework/device/device_info.h"

#include "framework/device/dm_port.h"
#include "framework/device/tcp_port.h"

namespace KelvaneFramework::Common {

ISDevicePort* DM::SDMDeviceInfo::createPort() const {
  return newOrNull<SPacketBasedDMDevicePort>(*this);
}

ISDevicePort* Net::STCPDeviceInfo::createPort() const { return newOrNull<STCPDevicePort>(*this); }

}  // namespace KelvaneFramework::Common
