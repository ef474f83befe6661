// The artificial image of ITU-T T.82, clause 7.2, against which coders are checked.
#pragma once

#include <cstdint>
#include <vector>

namespace simulator {

inline constexpr uint32_t kJbigTestImageWidth = 1960;
inline constexpr uint32_t kJbigTestImageHeight = 1951;

// Packed as encodeJbig takes it.
std::vector<uint8_t> jbigTestImage();

}  // namespace simulator
