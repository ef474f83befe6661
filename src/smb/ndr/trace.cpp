#include "smb/ndr/trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace ndr {
namespace {

constexpr size_t kMaxMessageLength = 127;
constexpr size_t kMaxLineLength = 255;
constexpr int kNameColumnEnd = 20;
constexpr char kRuler[] = "....+....+....+....+....+....";

char letterOf(Mode mode) {
  if (mode == Mode::Marshall) return 'M';
  if (mode == Mode::Unmarshall) return 'U';
  return mode == Mode::None ? '-' : '?';
}

char letterOf(Direction direction) {
  if (direction == Direction::Request) return 'I';
  if (direction == Direction::Response) return 'O';
  return direction == Direction::None ? '-' : '?';
}

int depthOf(const ndr_walk_ref* ref) {
  int depth = 0;
  for (; ref; ref = ref->parent) ++depth;
  return depth;
}

std::string nameOf(const ndr_walk_ref* ref) {
  if (!ref || !ref->label) return "----";
  if (ref->label != kElementLabel) return ref->label;
  return nameOf(ref->parent) + '[' + std::to_string(ref->index) + ']';
}

}  // namespace

void trace(const ndr_wire_stream& stream, const ndr_walk_ref* ref, const char* format, ...) {
  if (!stream.trace_sink) return;

  char message[kMaxMessageLength + 1];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);

  const int depth = depthOf(ref);
  char line[kMaxLineLength + 1];
  const int length =
      std::snprintf(line, sizeof line, "%c%c %02d %-.*s %-*s  %s", letterOf(stream.mode),
                    letterOf(stream.direction), depth, depth, kRuler,
                    std::max(kNameColumnEnd - depth, 0), nameOf(ref).c_str(), message);
  if (length > 0) stream.trace_sink(line);
}

std::string hexDump(std::span<const uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte / 16];
    text += kDigits[byte % 16];
  }
  return text;
}

}  // namespace ndr
