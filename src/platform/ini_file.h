#pragma once

#include <string>

namespace platform {

// The number with which a key's value begins, 0 if it begins with none, and `fallback` if there is
// no such file, section or key. Names ignore case. The file is read anew each time.
int readIniInteger(const std::string& path, const char* section, const char* key, int fallback);

}  // namespace platform
