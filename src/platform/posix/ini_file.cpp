#include "platform/ini_file.h"

#include "ini_section.h"

namespace platform {

int readIniInteger(const std::string& path, const char* section, const char* key, int fallback) {
  const auto values = native::IniSection::read(path, section);
  const auto value = values ? values->value(key) : std::nullopt;
  if (!value || value->empty()) return fallback;
  std::string_view text = *value;
  return static_cast<int>(native::takeNumber(text).value_or(0));
}

}  // namespace platform
