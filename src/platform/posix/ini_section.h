#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::native {

// One section of an INI file. Names ignore case, blanks around names and values do not count, lines
// that begin with ";" or "#" are comments, and of two equal keys the first holds.
class IniSection {
 public:
  // None when there is no such file or section, and when the path names anything but a regular
  // file of at most a mebibyte: a FIFO, a device, or a file far larger than settings can be.
  static std::optional<IniSection> read(const std::string& path, std::string_view name);

  std::optional<std::string> value(std::string_view key) const;

 private:
  std::map<std::string, std::string> values_;  // keys in lower case
};

// Takes a decimal number, or "0x" and a hexadecimal one, off the front of `text`.
std::optional<long long> takeNumber(std::string_view& text);

}  // namespace platform::native
