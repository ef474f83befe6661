#include "platform/process.h"

#include <windows.h>

namespace platform {

uint32_t processId() { return GetCurrentProcessId(); }

uint32_t threadId() { return GetCurrentThreadId(); }

std::string programFolder() {
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (length == sizeof buffer) return "";
  const std::string path(buffer, length);
  return path.substr(0, path.rfind('\\') + 1);
}

}  // namespace platform
