/*
 * Feeds a BitReader from a window that slideTo moves along the stream: read bytes are discarded,
 * fill copies more up to the next marker, and zeros close the window. Sliding moves the bytes, so
 * the reader it returns must replace the old one.
 */
#include "codec/jpeg/coded_data.h"

#include <algorithm>
#include <cstring>

#include "codec/jpeg/marker.h"

namespace codec::jpeg {

BitReader CodedData::restart(BitReader bits) {
  const size_t position = nextWholeByte(bits);
  // Bytes are left before any marker, so reading goes on among them.
  if (position < size_) return BitReader(window_.data(), position * 8);
  if (startsWithRestart(stream_)) {
    stream_ = stream_.subspan(kMarkerSize);
    stopped_ = false;
  }
  return slideTo(size_ * 8);
}

std::optional<std::span<const uint8_t>> CodedData::finish(BitReader bits) {
  // A reader at bit 81 has touched byte 11, so a window of 11 bytes passes.
  if (nextWholeByte(bits) < size_) return std::nullopt;
  return stream_;
}

size_t CodedData::nextWholeByte(BitReader bits) const {
  return (bits.offsetFrom(window_.data()) + 7) / 8;
}

BitReader CodedData::slideTo(size_t bitOffset) {
  discard(std::min(bitOffset / 8, size_));
  fill();
  std::fill_n(window_.data() + size_, kBlockReach, 0);
  // Only the zeros behind the last bytes may be read; other bytes must have arrived first.
  slideMark_ = window_.data() + (stopped_ ? size_ + sizeof(BitReader::Word) : size_ - kBlockReach);
  return BitReader(window_.data(), size_ == 0 ? 0 : bitOffset % 8);
}

void CodedData::discard(size_t bytes) {
  size_ -= bytes;
  std::memmove(window_.data(), window_.data() + bytes, size_);
}

void CodedData::fill() {
  while (!stopped_ && size_ < kCapacity) {
    // Tested before the bare prefix, since both start with the same byte.
    if (leadingMarker(stream_) == Marker::Stuffing) {
      window_[size_++] = kMarkerPrefix;
      stream_ = stream_.subspan(kMarkerSize);
    } else if (stream_.empty() || stream_[0] == kMarkerPrefix) {
      stopped_ = true;
    } else {
      size_t count = std::min(stream_.size(), kCapacity - size_);
      if (const void* prefix = std::memchr(stream_.data(), kMarkerPrefix, count)) {
        count = size_t(static_cast<const uint8_t*>(prefix) - stream_.data());
      }
      std::memcpy(window_.data() + size_, stream_.data(), count);
      size_ += count;
      stream_ = stream_.subspan(count);
    }
  }
}

}  // namespace codec::jpeg
