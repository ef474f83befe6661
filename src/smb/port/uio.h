// A transfer descriptor: the caller's memory that a read fills or a write takes, and the place in
// the file that its next byte belongs to. A copy remembers how far the transfer had come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace smb {

enum class Direction {
  Read,   // into the segments
  Write,  // out of them
};

struct uio {
  Direction direction;
  uint64_t position;
  std::vector<std::span<uint8_t>> segments;  // what is left of each; none is empty
};

uio uio_new(uint64_t position, Direction direction);
void uio_add_segment(uio& transfer, std::span<uint8_t> segment);

inline uint64_t uio_position(const uio& transfer) { return transfer.position; }
inline void uio_set_position(uio& transfer, uint64_t position) { transfer.position = position; }

size_t uio_remaining(const uio& transfer);

// Leaves at most `count` bytes to be moved, by giving up the last ones.
void uio_set_remaining(uio& transfer, size_t count);

// Of the current segment; 0 when none is left.
size_t uio_segment_length(const uio& transfer);

// Consumes `count` bytes of the current segment, or all of it if it has fewer.
void uio_advance(uio& transfer, size_t count);

// Moves bytes between `buffer` and the segments until one of them ends, and returns how many.
size_t uio_copy(std::span<uint8_t> buffer, uio& transfer);

}  // namespace smb
