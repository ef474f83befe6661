// Writes JPEG streams of random coefficients, with codes of every length, and works out the very
// pixels that they stand for.
#pragma once

#include <cstddef>

#include "support/bytes.h"

namespace test {

enum class Sampling { Gray, Ycc444, Ycc420 };

struct JpegDesign {
  Sampling sampling;
  size_t width;
  size_t height;
  size_t restartInterval = 0;
  bool restartMarkers = true;
};

struct WrittenJpeg {
  Bytes stream;
  Bytes pixels;
};

WrittenJpeg writeRandomJpeg(const JpegDesign& design);

}  // namespace test
