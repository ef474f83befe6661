/*
 * Puts registry values and colour profiles in place for a test and takes them away again: each
 * constructor writes what it is given and keeps the path or the names, by which the destructor
 * deletes.
 */
#include "support/system_settings.h"

#include <windows.h>
// This one needs the types of windows.h.
#include <icm.h>

namespace test {
namespace {

std::string inColorFolder(const std::string& name) {
  char folder[MAX_PATH] = "";
  DWORD size = sizeof folder;
  GetColorDirectoryA(nullptr, folder, &size);
  return std::string(folder) + "\\" + name;
}

}  // namespace

InstalledKey::InstalledKey(std::string path, const Values& values) : path_(std::move(path)) {
  for (const auto& [name, value] : values) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      // The size of a REG_SZ value counts the closing null, so "abc" takes 4 bytes.
      RegSetKeyValueA(HKEY_CURRENT_USER, path_.c_str(), name.c_str(), REG_SZ, text->c_str(),
                      text->size() + 1);
    } else {
      RegSetKeyValueA(HKEY_CURRENT_USER, path_.c_str(), name.c_str(), REG_DWORD,
                      &std::get<uint32_t>(value), sizeof(uint32_t));
    }
  }
}

// Takes all values of the key with it, also those that the constructor did not write; a key with
// subkeys stays.
InstalledKey::~InstalledKey() { RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str()); }

InstalledProfiles::InstalledProfiles(std::initializer_list<Files::value_type> files)
    : files_(files) {
  for (const auto& [name, content] : files_) writeFile(inColorFolder(name), content);
}

InstalledProfiles::~InstalledProfiles() {
  for (const auto& [name, content] : files_) DeleteFileA(inColorFolder(name).c_str());
}

}  // namespace test
