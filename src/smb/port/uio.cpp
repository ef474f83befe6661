#include "smb/port/uio.h"

#include <algorithm>

namespace smb {

uio uio_new(uint64_t position, Direction direction) { return {direction, position}; }

void uio_add_segment(uio& transfer, std::span<uint8_t> segment) {
  if (!segment.empty()) transfer.segments.push_back(segment);
}

size_t uio_remaining(const uio& transfer) {
  size_t remaining = 0;
  for (const auto segment : transfer.segments) remaining += segment.size();
  return remaining;
}

void uio_set_remaining(uio& transfer, size_t count) {
  for (auto& segment : transfer.segments) {
    segment = segment.first(std::min(count, segment.size()));
    count -= segment.size();
  }
  std::erase_if(transfer.segments, [](auto segment) { return segment.empty(); });
}

size_t uio_segment_length(const uio& transfer) {
  return transfer.segments.empty() ? 0 : transfer.segments.front().size();
}

void uio_advance(uio& transfer, size_t count) {
  count = std::min(count, uio_segment_length(transfer));
  if (count == 0) return;
  transfer.position += count;
  auto& segment = transfer.segments.front();
  segment = segment.subspan(count);
  if (segment.empty()) transfer.segments.erase(transfer.segments.begin());
}

size_t uio_copy(std::span<uint8_t> buffer, uio& transfer) {
  size_t moved = 0;
  while (const size_t count = std::min(buffer.size() - moved, uio_segment_length(transfer))) {
    uint8_t* segment = transfer.segments.front().data();
    if (transfer.direction == Direction::Read) {
      std::copy_n(&buffer[moved], count, segment);
    } else {
      std::copy_n(segment, count, &buffer[moved]);
    }
    uio_advance(transfer, count);
    moved += count;
  }
  return moved;
}

}  // namespace smb
