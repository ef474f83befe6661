// The settings that the scan driver records: the registry on Windows, INI files with a section per
// key on Linux. Names of keys and values ignore case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class RegistryKey {
 public:
  // The user's key of this path, else the machine's, else null.
  static std::unique_ptr<RegistryKey> open(const std::string& path);

  virtual ~RegistryKey() = default;

  // Each answers none for a value that is absent or cannot be read as what was asked for.
  virtual std::optional<std::string> text(const char* name) const = 0;
  virtual std::optional<uint32_t> number(const char* name) const = 0;
};

}  // namespace platform
