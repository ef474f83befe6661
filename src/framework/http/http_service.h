// The HTTP library's start and stop, and the framework's own proxy resolver. For the host's thread.
#pragma once

#include "framework/base/shared_ptr.h"
#include "framework/http/proxy_resolver.h"

namespace KelvaneFramework::HttpSDK {

// Counted, as HTTP and FTP share the library.
bool acquireHttpLibrary();
void releaseHttpLibrary();

// The library together with the resolver.
bool startHttp();
void stopHttp();

// Empty unless HTTP is started.
SSharedPtr<SHttpProxyAutoResolver> globalProxyResolver();

}  // namespace KelvaneFramework::HttpSDK
