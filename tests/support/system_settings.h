// Puts what a scan driver would install where the platform layer looks for it, for as long as the
// object lives. On Linux that is a place of this process's own, so there is one of each at a time.
// On Windows it is the system's, which other tests share: use names with the process id in them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace test {

// A key of the current user.
class InstalledKey {
 public:
  using Values = std::map<std::string, std::variant<std::string, uint32_t>>;

  InstalledKey(std::string path, const Values& values);
  ~InstalledKey();

  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  const TempFolder folder_;
  const ScopedVariable variable_{"KF_REGISTRY", (folder_ / "registry.ini").string()};
};

class InstalledProfiles {
 public:
  using Files = std::map<std::string, std::string>;  // the content by the file's name

  InstalledProfiles(std::initializer_list<Files::value_type> files);
  ~InstalledProfiles();

 private:
  const Files files_;
  const TempFolder folder_;
  const ScopedVariable variable_{"KF_COLOR_DIR", folder_.path().string()};
};

}  // namespace test
