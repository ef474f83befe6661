#include "ini_section.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "descriptor.h"

namespace platform::native {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A scanner's record takes a few hundred bytes, and the log's settings not many more. A larger file
// is none of ours, and reading it would only cost memory.
constexpr size_t kLargestFile = size_t{1} << 20;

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

// What was opened counts, not what the path looked like: opening a FIFO without O_NONBLOCK waits
// for a writer, and a device may never end.
std::optional<std::string> readWhole(const std::string& path) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status = {};
  if (!file.isOpen() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  while (true) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count == 0) return bytes;
    if (count < 0 && errno != EINTR) return std::nullopt;
    if (count < 0) continue;
    if (bytes.size() + size_t(count) > kLargestFile) return std::nullopt;
    bytes.append(chunk, size_t(count));
  }
}

// Takes the next line off the front of `rest`. The last may have no line end.
bool takeLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const size_t end = std::min(rest.find('\n'), rest.size());
  line = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return true;
}

}  // namespace

std::optional<IniSection> IniSection::read(const std::string& path, std::string_view name) {
  const std::optional<std::string> bytes = readWhole(path);
  if (!bytes) return std::nullopt;

  std::optional<IniSection> section;
  bool inside = false;
  std::string_view rest = *bytes;
  for (std::string_view text; takeLine(rest, text);) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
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
