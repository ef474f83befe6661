// Turns the coded data of a scan into the image's pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "codec/jpeg/frame.h"
#include "codec/jpeg/tables.h"

namespace codec::jpeg {

struct ComponentTables {
  const Block* quantization;
  const HuffmanTable* dc;
  const HuffmanTable* ac;
};

struct Scan {
  Frame frame;
  std::array<ComponentTables, kMaxComponents> components;
  uint16_t restartInterval;  // in units; 0 for none
};

// Reads a scan header's bytes after its length. None unless the scan has 8-bit samples, all the
// components of the frame, and tables for each. The scan points into `tables`.
std::optional<Scan> ReadSOS(std::span<const uint8_t> body, const Frame& frame, const Tables& tables,
                            uint16_t restartInterval);

// Writes the frame's imageSize() bytes. `stream` is everything after the scan header. Returns what
// follows the coded data, or none when coded bytes are left over.
std::optional<std::span<const uint8_t>> DecodeScan(const Scan& scan,
                                                   std::span<const uint8_t> stream, uint8_t* image);

}  // namespace codec::jpeg
