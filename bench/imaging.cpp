/*
 * Times an enlargement and a quarter turn of a colour page against a plain memcpy of their output,
 * which gives a yardstick that moves with the machine's memory speed. Each measurement allocates
 * its output buffer beforehand, so the allocation is not timed.
 */
#include <algorithm>
#include <cstring>

#include "bench/row.h"
#include "bench/scanned_page.h"
#include "kf/image_resample.h"
#include "kf/image_transform.h"

namespace bench {
namespace {

constexpr uint32_t kBitsPerPixel = 24;

// `result` refers to the buffer that `work` fills, so it must not become a copy. compare() runs
// the memcpy after the work in each round, and thus the last copy has to equal the last output.
Result compareWithCopy(const std::function<void()>& work, const std::vector<uint8_t>& result) {
  std::vector<uint8_t> copy(result.size());
  const Result times = compare(work, [&] { std::memcpy(copy.data(), result.data(), copy.size()); });
  require(copy == result, "the copy differs");
  return times;
}

Result measureEnlargement() {
  const simulator::Image page = scannedA4(300, simulator::ColorMode::Color);
  std::vector<uint8_t> enlarged(4 * page.bytes.size());
  CImageResample resampler;
  const tagRESAMPLEINFO byTwo = {.method = rmExponent, .exponent = 1};
  resampler.Create(&byTwo);

  const auto enlarge = [&] {
    // A page of 3508 lines makes 54 bands of 64 and a last one of 52.
    constexpr uint32_t kBandLines = 64;
    size_t written = 0;
    const auto apply = [&](uint32_t top, uint32_t lines, FilterStage stage) {
      // The size returned, and not the band's share of the page, tells where the next output goes.
      // A failure is sorted out before it could be added to that offset.
      const uint32_t size =
          resampler.Apply(page.width, lines, kBitsPerPixel, page.lines(top, lines).data(), stage,
                          &enlarged[written], nullptr);
      require(size != CImageResample::kFailed, "refused");
      written += size;
    };
    for (uint32_t top = 0; top < page.height; top += kBandLines) {
      apply(top, std::min(kBandLines, page.height - top), top == 0 ? fsFirst : fsMiddle);
    }
    // This brings no lines, only the end of the page. Any output held back until now has to be
    // counted before the total is checked.
    apply(page.height, 0, fsLast);
    require(written == enlarged.size(), "lines are missing");
  };
  return compareWithCopy(enlarge, enlarged);
}

Result measureQuarterTurn() {
  const simulator::Image page = scannedA4(300, simulator::ColorMode::Color);
  std::vector<uint8_t> turned(page.bytes.size());
  const auto turn = [&] {
    // The pixels are compared once the timing is over.
    static_cast<void>(CImageTransform::Rotate90(page.width, page.height, kBitsPerPixel,
                                                page.bytes.data(), turned.data()));
  };
  const Result times = compareWithCopy(turn, turned);
  // Rotate90 has to match three quarter turns clockwise, which is one turn anticlockwise.
  require(turned == turnedClockwise(page, 3).bytes, "wrong pixels");
  return times;
}

}  // namespace

std::vector<Benchmark> imagingBenchmarks() {
  return {
      {"Enlargement by 2, 24-bit A4 at 300 dpi", "copying the result", costAtMost(4),
       measureEnlargement},
      {"Quarter turn, 24-bit A4 at 300 dpi", "copying the result", costAtMost(6),
       measureQuarterTurn},
  };
}

}  // namespace bench
