#pragma once

#include <windows.h>

#include <memory>

namespace platform::native {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

}  // namespace platform::native
