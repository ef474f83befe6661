// An image as plain numbers, against which the packed forms are checked.
#pragma once

#include <cstdint>
#include <vector>

#include "support/bytes.h"

namespace test {

// Samples lie line by line from the top, one byte each, with the channels of a pixel side by side.
struct Picture {
  Picture(uint32_t columns, uint32_t rows, uint32_t bitsPerPixel)
      : width(columns), height(rows), depth(bitsPerPixel), samples(width * height * channels()) {}

  static Picture random(uint32_t width, uint32_t height, uint32_t depth) {
    Picture picture(width, height, depth);
    picture.samples = noise(picture.samples.size(), width + height);
    // At a depth of 1 only the top bit of each byte is kept: 0x9C becomes 1, 0x5C becomes 0.
    for (uint8_t& sample : picture.samples) sample >>= depth == 1 ? 7 : 0;
    return picture;
  }

  // With `sampleAt(x, y, channel)` everywhere.
  static Picture of(uint32_t width, uint32_t height, uint32_t depth, auto sampleAt) {
    Picture picture(width, height, depth);
    const uint32_t channels = picture.channels();
    uint8_t* sample = picture.samples.data();
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        for (uint32_t c = 0; c < channels; ++c) *sample++ = static_cast<uint8_t>(sampleAt(x, y, c));
      }
    }
    return picture;
  }

  uint32_t channels() const { return depth == 24 ? 3 : 1; }

  int at(uint32_t x, uint32_t y, uint32_t channel) const {
    return samples[(y * width + x) * channels() + channel];
  }

  // Nothing checks the range, so `first + count` must not exceed the height.
  Picture lines(uint32_t first, uint32_t count) const {
    return of(width, count, depth, [&](auto x, auto y, auto c) { return at(x, first + y, c); });
  }

  // Bits that no pixel takes are those of `unused`.
  Bytes bytes(bool padded, uint8_t unused = 0) const {
    // At other depths the samples are already the bytes, and neither argument matters.
    if (depth != 1) return samples;
    // With 10 columns, a padded line takes 16 bits; otherwise the next line starts at bit 10,
    // within a byte.
    const uint32_t lineBits = padded ? (width + 7) / 8 * 8 : width;
    Bytes packed((lineBits * height + 7) / 8, unused);
    for (uint32_t i = 0; i < samples.size(); ++i) {
      const uint32_t bit = i / width * lineBits + i % width;
      const int mask = 0x80 >> bit % 8;
      packed[bit / 8] = (packed[bit / 8] & ~mask) | (samples[i] ? mask : 0);
    }
    return packed;
  }

  uint32_t width;
  uint32_t height;
  uint32_t depth;
  Bytes samples;  // 0 or 1 at a depth of 1
};

}  // namespace test
