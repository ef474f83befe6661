#include "platform/shared_library.h"

#include <windows.h>

#include <utility>

namespace platform {

std::string SharedLibrary::fileName(std::string_view name) { return std::string(name) + ".dll"; }

bool SharedLibrary::load(const char* file) {
  unload();
  handle_ = LoadLibraryA(file);
  return isLoaded();
}

void SharedLibrary::unload() {
  if (isLoaded()) FreeLibrary(HMODULE(std::exchange(handle_, nullptr)));
}

SharedLibrary::AnyFunction SharedLibrary::address(const char* name) const {
  return reinterpret_cast<AnyFunction>(GetProcAddress(HMODULE(handle_), name));
}

uint32_t lastLibraryError() { return GetLastError(); }

}  // namespace platform
