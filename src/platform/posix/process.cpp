#include "platform/process.h"

#include <unistd.h>

#include <climits>

namespace platform {

uint32_t processId() { return getpid(); }

uint32_t threadId() { return gettid(); }

std::string programFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0) return "";
  const std::string path(buffer, length);
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform
