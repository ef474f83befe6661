// libjpeg-turbo's decoder, for comparing samples and speed with ours.
#pragma once

#include <cstdint>
#include <span>

namespace test {

// Replicates chroma as we do. Ends the program unless the stream is sound and fills `pixels`.
void decodeWithLibjpeg(std::span<const uint8_t> stream, std::span<uint8_t> pixels);

}  // namespace test
