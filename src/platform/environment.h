/*
 * Reads an environment variable as a copy, telling an unset one (nullopt) from an empty one.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

inline std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return value;
}

}  // namespace platform
