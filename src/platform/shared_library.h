// Libraries that are loaded at run time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class SharedLibrary {
 public:
  // What the system calls the library "name": name.dll or libname.so.
  static std::string fileName(std::string_view name);

  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary() { unload(); }

  // A bare file name is searched for in the system's way.
  bool load(const char* file);
  bool isLoaded() const { return handle_ != nullptr; }
  void unload();

  // The function may be called until the library is unloaded.
  template <typename Function>
  bool find(const char* name, Function*& function) const {
    function = reinterpret_cast<Function*>(address(name));
    return function != nullptr;
  }

 private:
  using AnyFunction = void (*)();
  AnyFunction address(const char* name) const;

  void* handle_ = nullptr;
};

// The error code that a library function has left for this thread.
uint32_t lastLibraryError();

}  // namespace platform
