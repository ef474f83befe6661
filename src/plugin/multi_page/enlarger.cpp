#include "plugin/multi_page/enlarger.h"

#include <algorithm>
#include <new>

#include "plugin/glue/output.h"

namespace plugin {

Enlarger::Enlarger(const PageLayout& layout, PageBuilder& page) : layout_(layout), page_(page) {
  const uint32_t common = std::min(layout.xExponent, layout.yExponent);
  SetupResample(rmExponentH, layout.xExponent - common);
  SetupResample(rmExponentV, layout.yExponent - common);
  SetupResample(rmExponent, common);
}

void Enlarger::SetupResample(ResampleMethod method, uint32_t exponent) {
  if (exponent == 0) return;
  tagRESAMPLEINFO info = {};
  info.method = method;
  info.exponent = exponent;
  passes_[passCount_++].resampler.Create(&info);
}

void Enlarger::Resample(const Lines& lines) {
  page_.append(layout_.isEnlarged() ? enlarged(lines) : lines);
}

Lines Enlarger::enlarged(const Lines& lines) {
  const LoggedStep step("-- CreateResized");
  PLUGIN_STEP_LOG(Debug, "scBlock->Width():%u scBlock->Height():%u dwXFactor:%u dwYFactor:%u",
                  lines.size.width, lines.size.height, layout_.xFactor(), layout_.yFactor());
  try {
    return feed(passes(), lines);
  } catch (const std::bad_alloc&) {
    PLUGIN_STEP_LOG(Error, "rsTransformations::CreateResized  FAIL");
    throw;
  }
}

void Enlarger::flush() {
  for (std::span<Pass> rest = passes(); !rest.empty(); rest = rest.subspan(1)) {
    const uint32_t width = rest.front().width;
    if (width != 0) page_.append(apply(rest, {.size = {width, 0}}, fsLast));
  }
}

Lines Enlarger::feed(std::span<Pass> passes, const Lines& lines) {
  if (passes.empty()) return lines;

  const FilterStage stage = passes.front().width == 0 ? fsFirst : fsMiddle;
  passes.front().width = lines.size.width;
  return apply(passes, lines, stage);
}

// Runs the first of the passes, and feeds what it yields to the others. What comes of it, which may
// be nothing yet, lasts until the next call.
Lines Enlarger::apply(std::span<Pass> passes, const Lines& lines, FilterStage stage) {
  Pass& pass = passes.front();
  IMAGEtagSIZE size = {};
  const auto applyTo = [&](uint8_t* target) {
    const uint32_t bytes =
        pass.resampler.Apply(lines.size.width, lines.size.height, bitsPerPixel(layout_.format),
                             lines.data, stage, target, &size);
    if (bytes == CImageResample::kFailed) throw std::bad_alloc();
    return bytes;
  };

  // Lines that yield nothing yet are kept only by a call with a target.
  pass.buffer.resize(std::max<size_t>({applyTo(nullptr), pass.buffer.size(), 1}));
  if (applyTo(pass.buffer.data()) == 0) return {};
  return feed(
      passes.subspan(1),
      {pass.buffer.data(), {size.width, size.height}, bytesPerLine(size.width, layout_.format)});
}

}  // namespace plugin
