#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kf/image_resample.h"
#include "plugin/page/page_builder.h"
#include "plugin/page/page_layout.h"

namespace plugin {

// Enlarges the lines of one page on their way into it: first in the one direction that needs more
// than the other, then in both. Without a factor they pass straight through. Members throw
// std::bad_alloc.
class Enlarger {
 public:
  Enlarger(const PageLayout& layout, PageBuilder& page);

  void Resample(const Lines& lines);

  // Each pass holds a line back until it knows the next. This gives the page the last ones.
  void flush();

 private:
  struct Pass {
    CImageResample resampler;
    uint32_t width = 0;  // of its source; 0 before the first lines
    std::vector<uint8_t> buffer;
  };

  Lines enlarged(const Lines& lines);
  void SetupResample(ResampleMethod method, uint32_t exponent);
  std::span<Pass> passes() { return std::span(passes_).first(passCount_); }
  Lines feed(std::span<Pass> passes, const Lines& lines);
  Lines apply(std::span<Pass> passes, const Lines& lines, FilterStage stage);

  const PageLayout layout_;
  PageBuilder& page_;
  std::array<Pass, 2> passes_;
  size_t passCount_ = 0;
};

}  // namespace plugin
