// What a frame header (SOF0) says about the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace codec::jpeg {

inline constexpr size_t kMaxComponents = 3;

enum class Mode { None, Gray, Ycc420, Ycc444 };

struct Frame {
  Mode mode = Mode::None;
  uint8_t precision = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::array<uint8_t, kMaxComponents> componentIds{};
  std::array<uint8_t, kMaxComponents> quantizationIds{};

  size_t components() const { return mode == Mode::Gray ? 1 : kMaxComponents; }
  uint64_t imageSize() const { return uint64_t{width} * height * components(); }
  bool operator==(const Frame&) const = default;
};

// Reads the segment's bytes after its length. The mode is None for a kind that is not supported.
Frame readFrame(std::span<const uint8_t> body);

}  // namespace codec::jpeg
