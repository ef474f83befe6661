// The HTTP library's start and stop, and the framework's own proxy resolver. For the host's thread.
#pragma once

#include "framework/base/shared_ptr.h"
#include "framework/http/proxy_resolver.h"
#include "framework/use_count.h"

namespace KelvaneFramework::HttpSDK {

// HTTP and FTP share the library, which the last of its users stops; HTTP holds the resolver too.
class SHttpService {
 public:
  struct Library {
    bool (*start)();
    void (*stop)();
  };
  using ResolverMaker = SSharedPtr<SHttpProxyAutoResolver> (*)();

  // The one that the process shares, over the real library.
  static SHttpService& instance();

  SHttpService(Library library, ResolverMaker makeResolver)
      : library_(library), makeResolver_(makeResolver) {}

  bool acquireLibrary();
  void releaseLibrary();

  // The library together with the resolver. The stop lets go of the library first.
  bool start();
  void stop();

  // Empty unless HTTP is started.
  SSharedPtr<SHttpProxyAutoResolver> resolver() const { return resolver_; }

 private:
  const Library library_;
  const ResolverMaker makeResolver_;
  UseCount libraryUsers_;
  UseCount resolverUsers_;
  SSharedPtr<SHttpProxyAutoResolver> resolver_;
};

// Those of SHttpService::instance(), as the framework's start and stop take them.
bool acquireHttpLibrary();
void releaseHttpLibrary();
bool startHttp();
void stopHttp();
SSharedPtr<SHttpProxyAutoResolver> globalProxyResolver();

}  // namespace KelvaneFramework::HttpSDK
