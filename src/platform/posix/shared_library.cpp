#include "platform/shared_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <utility>

namespace platform {

std::string SharedLibrary::fileName(std::string_view name) {
  return std::string("lib").append(name) + ".so";
}

bool SharedLibrary::load(const char* file) {
  unload();
  handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  return isLoaded();
}

void SharedLibrary::unload() {
  if (isLoaded()) dlclose(std::exchange(handle_, nullptr));
}

SharedLibrary::AnyFunction SharedLibrary::address(const char* name) const {
  return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
}

uint32_t lastLibraryError() { return errno; }

}  // namespace platform
