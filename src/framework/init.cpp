#include "framework/init.h"

#include <array>
#include <exception>

#include "crypto/interface.h"
#include "framework/base/global_locks.h"
#include "framework/http/http_service.h"
#include "framework/log/logger.h"
#include "framework/net/socket.h"
#include "framework/snmp_service.h"
#include "mdns/responder.h"
#include "primitives/immortal.h"
#include "smb/smbport.h"

namespace KelvaneFramework {
namespace {

constexpr char kVersion[] = "1.30.118.3";

bool startNothing() { return true; }
void stopNothing() {}

bool startCrypto() {
  const SLock lock(globalLock<GlobalLock::Cryptography>());
  return crypto::C_Initialize() == crypto::Result::Ok;
}

void stopCrypto() {
  const SLock lock(globalLock<GlobalLock::Cryptography>());
  // Only an interface that is not running refuses, and the use count stops it once.
  static_cast<void>(crypto::C_Finalize());
}

struct Responder {
  static constexpr size_t kCacheEntries = 500;

  mdns::mDNS state;
  mdns::PlatformSupport platform;
  std::array<mdns::CacheEntity, kCacheEntries> cache;
};

Responder& responder() KF_REQUIRES(globalLock<GlobalLock::Responder>()) {
  static primitives::Immortal<Responder> instance;
  return *instance;
}

bool startResponder() {
  const SLock lock(globalLock<GlobalLock::Responder>());
  auto& [state, platform, cache] = responder();
  return mdns::mDNS_Init(state, platform, cache, /*advertiseAddresses=*/false, nullptr, nullptr) ==
         mdns::StatusOk;
}

void stopResponder() {
  const SLock lock(globalLock<GlobalLock::Responder>());
  mdns::mDNS_StartExit(responder().state);
  mdns::mDNS_FinalExit(responder().state);
}

constexpr SInit::Services kRealServices = {{
    {"CrAL system", startCrypto, stopCrypto},
    {"XML system", startNothing, stopNothing},
    {"socket system", NetSDK::SSocketSystem::DoInitialize, NetSDK::SSocketSystem::DoUninitialize},
    {"SNMP2", startSnmp, stopSnmp},
    {"usb", startNothing, stopNothing},
    {"http", HttpSDK::startHttp, HttpSDK::stopHttp},
    {"ftp", HttpSDK::acquireHttpLibrary, HttpSDK::releaseHttpLibrary},
    {"smb", [] { return !failed(smb::smbport_init()); }, smb::smbport_cleanup},
    {"mDNS", startResponder, stopResponder},
}};

// The reverse of the start, but for http and ftp, which share their library.
constexpr SInit::ServiceId kStopOrder[] = {SInit::Mdns,    SInit::Smb, SInit::Http,
                                           SInit::Ftp,     SInit::Usb, SInit::Snmp,
                                           SInit::Sockets, SInit::Xml, SInit::Crypto};

}  // namespace

SInit& SInit::instance() {
  static SInit init(kRealServices);
  return init;
}

const SInit::Services& SInit::realServices() { return kRealServices; }

bool SInit::DoInitialize() {
  KF_LOG(kLogCommon, Info, "-------KelvaneFramework v%ts-------", kVersion);
  for (size_t id = 0; id < kServiceCount; ++id) {
    if (acquireService(id)) continue;
    if (id == Crypto) {
      KF_LOG(kLogCommon, Error, "SInit::DoInitialize: unable to initialize %s", services_[id].name);
    } else {
      KF_LOG(kLogCommon, Trace, "[ERROR] SInit::DoInitialize: unable to initialize %s",
             services_[id].name);
    }
    while (id > 0) releaseService(--id);
    return false;
  }
  return true;
}

void SInit::DoUninitialize() {
  for (const ServiceId id : kStopOrder) releaseService(id);
}

bool SInit::acquireService(size_t id) try {
  return serviceUsers_[id].acquire(services_[id].start);
} catch (const std::exception&) {
  return false;
}

}  // namespace KelvaneFramework
