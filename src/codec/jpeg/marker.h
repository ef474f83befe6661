// The markers of ITU-T T.81 that the decoder acts on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace codec::jpeg {

inline constexpr uint8_t kMarkerPrefix = 0xFF;
inline constexpr size_t kMarkerSize = 2;

enum class Marker : uint8_t {
  Stuffing = 0x00,  // the prefix was a byte of coded data
  BaselineFrame = 0xC0,
  HuffmanTables = 0xC4,
  FirstRestart = 0xD0,
  LastRestart = 0xD7,
  StartOfImage = 0xD8,
  EndOfImage = 0xD9,
  StartOfScan = 0xDA,
  QuantizationTables = 0xDB,
  RestartInterval = 0xDD,
};

// The marker that `bytes` start with.
inline std::optional<Marker> leadingMarker(std::span<const uint8_t> bytes) {
  if (bytes.size() < kMarkerSize || bytes[0] != kMarkerPrefix) return std::nullopt;
  return Marker{bytes[1]};
}

inline bool startsWithRestart(std::span<const uint8_t> bytes) {
  const auto marker = leadingMarker(bytes);
  return marker && *marker >= Marker::FirstRestart && *marker <= Marker::LastRestart;
}

}  // namespace codec::jpeg
