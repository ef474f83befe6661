#include "mdns/core/proxy_service.h"

#include <utility>

#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/log.h"

namespace mdns {
namespace {

void publish(mDNS& m, ServiceRecordSet& set) {
  if (m.SleepPhase != SleepState::Awake) {
    m.ProxyState = ProxyServiceState::Suspended;
    return;
  }
  m.ProxyState = m.SPSSocket ? ProxyServiceState::Registered : ProxyServiceState::Off;
  if (m.SPSSocket) {
    // A service that cannot be published leaves the host no sleep proxy, which is all it can do.
    static_cast<void>(mDNS_RegisterService(m, set,
                                           {.instance = FormatProxyName(m),
                                            .type = kSleepProxyType,
                                            .domain = kLocalDomain,
                                            .port = m.SPSSocket->port},
                                           ProxyServiceCallback, nullptr));
  }
  logProxy("Sleep Proxy Server %#s %s", set.ServiceSRVRecord.namestorage,
           m.SPSSocket ? "started" : "stopped");
}

}  // namespace

void mDNSCoreBeSleepProxyServer_internal(mDNS& m, uint8_t type, uint8_t portability,
                                         uint8_t marginalPower, uint8_t totalPower) {
  const CallbackBracket bracket(m, "mDNSCoreBeSleepProxyServer_internal");
  const bool isOn = type != 0;
  const bool changesType = std::exchange(m.ProxyType, type) != type;
  if (!isOn && m.SPSSocket) m.Platform->mDNSPlatformCloseUDP(*std::exchange(m.SPSSocket, nullptr));

  // Stored first, since a service that owes no goodbye is published again at once.
  m.ProxyPortability = portability;
  m.ProxyMarginalPower = marginalPower;
  m.ProxyTotalPower = totalPower;
  if (m.ProxyState == ProxyServiceState::Registered && changesType) {
    m.ProxyState = ProxyServiceState::Deregistering;
    // A set that is already going on its own ends with the same release.
    static_cast<void>(mDNS_DeregisterService_drt(
        m, m.ProxyServiceRecords, isOn ? DeregistrationMode::Rapid : DeregistrationMode::Normal));
  }

  if (isOn) {
    if (!m.SPSSocket) m.SPSSocket = m.Platform->mDNSPlatformOpenUDP(0);
    if (!m.SPSSocket) return logError("mDNSCoreBeSleepProxyServer: Failed to allocate SPSSocket");
    if (m.ProxyState == ProxyServiceState::Off) publish(m, m.ProxyServiceRecords);
  } else if (m.ProxyState != ProxyServiceState::Off) {
    logProxy("mDNSCoreBeSleepProxyServer turning off from state %d; will wake clients",
             m.ProxyState);
    m.NextProxyPurgeTime = m.timenow;
  }
}

void ProxyServiceCallback(mDNS& m, ServiceRecordSet& set, Status status) {
  // A refused name leaves the host no sleep proxy, which is all it can do.
  if (status == StatusNameConflict) static_cast<void>(mDNS_RenameService(m, set, nullptr));
  if (status == StatusMemoryFree) publish(m, set);
}

DomainLabel FormatProxyName(const mDNS& m) {
  std::array<char, 62> text;
  const size_t length = mDNS_FormatString(text, "%d-%d-%d-%d %#s", m.ProxyType, m.ProxyPortability,
                                          m.ProxyMarginalPower, m.ProxyTotalPower, m.DisplayLabel);
  DomainLabel label;
  LabelFromString(label, {text.data(), length});
  return label;
}

}  // namespace mdns
