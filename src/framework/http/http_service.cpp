#include "framework/http/http_service.h"

#include <curl/curl.h>

#include "framework/base/global_locks.h"
#include "framework/use_count.h"
#include "primitives/scope_exit.h"

namespace KelvaneFramework::HttpSDK {
namespace {

constinit UseCount libraryUsers;
constinit UseCount resolverUsers;
constinit SSharedPtr<SHttpProxyAutoResolver> resolver;

}  // namespace

bool acquireHttpLibrary() {
  return libraryUsers.acquire([] {
    const SLock lock(globalLock<GlobalLock::HttpLibrary>());
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  });
}

void releaseHttpLibrary() {
  libraryUsers.release([] {
    const SLock lock(globalLock<GlobalLock::HttpLibrary>());
    curl_global_cleanup();
  });
}

bool startHttp() {
  if (!acquireHttpLibrary()) return false;
  primitives::ScopeExit undo(releaseHttpLibrary);
  resolverUsers.acquire([] {
    resolver = SSharedPtr<SHttpProxyAutoResolver>(new Inner::SHttpProxyAutoResolverWin);
    return true;
  });
  undo.dismiss();
  return true;
}

void stopHttp() {
  releaseHttpLibrary();
  resolverUsers.release([] { resolver.reset(); });
}

SSharedPtr<SHttpProxyAutoResolver> globalProxyResolver() { return resolver; }

}  // namespace KelvaneFramework::HttpSDK
