#include "platform/ini_file.h"

#include <windows.h>

namespace platform {

int readIniInteger(const std::string& path, const char* section, const char* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, path.c_str()));
}

}  // namespace platform
