/*
 * Writes the given settings into a temporary folder, to which an environment variable points while
 * the object lives.
 */
#include "support/system_settings.h"

#include <sstream>

namespace test {

InstalledKey::InstalledKey(std::string path, const Values& values) : path_(std::move(path)) {
  std::ostringstream text;
  text << '[' << path_ << "]\n";
  // Text and numbers are both written bare: a value Depth of 8 gives the line Depth=8.
  for (const auto& [name, value] : values) {
    text << name << '=';
    std::visit([&text](const auto& content) { text << content << '\n'; }, value);
  }
  writeFile(folder_ / "registry.ini", text.str());
}

// Members go in reverse order, so the variable is restored before its folder is removed.
InstalledKey::~InstalledKey() = default;

InstalledProfiles::InstalledProfiles(std::initializer_list<Files::value_type> files)
    : files_(files) {
  for (const auto& [name, content] : files_) writeFile(folder_ / name, content);
}

InstalledProfiles::~InstalledProfiles() = default;

}  // namespace test
