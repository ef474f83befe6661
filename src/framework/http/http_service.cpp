/*
 * Starts and stops libcurl and the shared proxy resolver by counting their users. FTP can take the
 * library alone, while HTTP takes both, so each successful start or acquire must be paired with
 * its own stop or release.
 */
#include "framework/http/http_service.h"

#include <curl/curl.h>

#include "framework/base/global_locks.h"
#include "primitives/scope_exit.h"

namespace KelvaneFramework::HttpSDK {
namespace {

bool startLibrary() {
  // Global start and cleanup change state of the whole process, so both run under the same lock.
  const SLock lock(globalLock<GlobalLock::HttpLibrary>());
  return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void stopLibrary() {
  const SLock lock(globalLock<GlobalLock::HttpLibrary>());
  curl_global_cleanup();
}

SSharedPtr<SHttpProxyAutoResolver> makeResolver() {
  return SSharedPtr<SHttpProxyAutoResolver>(new Inner::SHttpProxyAutoResolverWin);
}

}  // namespace

SHttpService& SHttpService::instance() {
  // Releases at the exit whatever resolver it still holds.
  static SHttpService service({startLibrary, stopLibrary}, makeResolver);
  return service;
}

bool SHttpService::acquireLibrary() { return libraryUsers_.acquire(library_.start); }

void SHttpService::releaseLibrary() { libraryUsers_.release(library_.stop); }

bool SHttpService::start() {
  if (!acquireLibrary()) return false;
  // If making the resolver throws, this gives back the library use taken above; a failed start
  // therefore needs no stop.
  primitives::ScopeExit undo([this] { releaseLibrary(); });
  resolverUsers_.acquire([this] {
    resolver_ = makeResolver_();
    return true;
  });
  undo.dismiss();
  return true;
}

void SHttpService::stop() {
  releaseLibrary();
  resolverUsers_.release([this] { resolver_.reset(); });
}

bool acquireHttpLibrary() { return SHttpService::instance().acquireLibrary(); }
void releaseHttpLibrary() { SHttpService::instance().releaseLibrary(); }
bool startHttp() { return SHttpService::instance().start(); }
void stopHttp() { SHttpService::instance().stop(); }
SSharedPtr<SHttpProxyAutoResolver> globalProxyResolver() {
  return SHttpService::instance().resolver();
}

}  // namespace KelvaneFramework::HttpSDK
