#include "ini_section.h"

#include <charconv>
#include <cstdio>

#include "platform/file.h"

namespace platform::native {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string folded(std::string_view name) {
  std::string result(trimmed(name));
  for (char& letter : result) {
    if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
  }
  return result;
}

bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  for (int byte; (byte = std::getc(file)) != '\n'; line += static_cast<char>(byte)) {
    if (byte == EOF) return !line.empty();
  }
  return true;
}

}  // namespace

std::optional<IniSection> IniSection::read(const std::string& path, std::string_view name) {
  const File file(std::fopen(path.c_str(), "re"));
  if (!file) return std::nullopt;

  std::optional<IniSection> section;
  bool inside = false;
  for (std::string text; readLine(file.get(), text);) {
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    const std::string_view line = trimmed(text);
    if (line.starts_with(';') || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      inside = folded(line.substr(1, line.rfind(']') - 1)) == folded(name);
      if (inside && !section) section = IniSection();
    } else if (const size_t equals = line.find('='); inside && equals != line.npos) {
      section->values_.emplace(folded(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
  }
  return section;
}

std::optional<std::string> IniSection::value(std::string_view key) const {
  const auto found = values_.find(folded(key));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<long long> takeNumber(std::string_view& text) {
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  long long number = 0;
  const auto [end, error] =
      std::from_chars(text.data() + (hexadecimal ? 2 : 0), text.data() + text.size(), number,
                      hexadecimal ? 16 : 10);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(end - text.data());
  return number;
}

}  // namespace platform::native
