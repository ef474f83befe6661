/*
 * Times the JPEG and JBIG decoders against libjpeg-turbo on pages drawn for the purpose. Drawing
 * and encoding stay outside the timed lambdas. In each round the decoder under test must yield as
 * many bytes as the page has, or the benchmark fails.
 */
#include <cstdlib>

#include "bench/row.h"
#include "bench/scanned_page.h"
#include "codec/jbig_decoder.h"
#include "codec/jfif_decoder.h"
#include "codec/libjpeg_peer.h"
#include "simulator/jbig/encoder.h"
#include "simulator/jpeg_encoder.h"

namespace bench {
namespace {

using simulator::ColorMode;
using simulator::Image;

std::vector<uint8_t> asJpeg(const Image& page) {
  return simulator::encodeJpeg(page, 0, page.height, kScanJpeg);
}

Result measureJpeg(ColorMode mode) {
  const Image page = scannedA4(300, mode);
  const auto stream = asJpeg(page);
  std::vector<uint8_t> pixels(page.bytes.size());
  return compare(
      [&] { require(ImgLib::CJFIFDecoder().Decode(stream, pixels) == pixels.size(), "refused"); },
      [&] { test::decodeWithLibjpeg(stream, pixels); });
}

// The setting has to precede the first use of libjpeg-turbo and then lasts as long as the process.
// The JPEG rows keep their SIMD because each benchmark runs in its own process.
Result measureJbig() {
  // libjpeg-turbo reads this once, when it is first used.
  setenv("JSIMD_FORCENONE", "1", 1);
  const Image page = scannedA4(600, ColorMode::LineArt);
  // The 7016 lines make 54 stripes of 128 and a last one of 104.
  const auto jbig =
      simulator::encodeJbig(page.bytes, page.width, page.height, {.stripeLines = 128});
  // Not const, because libjpeg-turbo decodes back into this page's own buffer.
  Image gray = scannedA4(600, ColorMode::Gray);
  const auto jpeg = asJpeg(gray);
  return compare(
      [&] {
        codec::JBIGDecoder decoder(page.height);
        require(decoder.addInput(jbig) && decoder.decode().size() == page.bytes.size(), "refused");
      },
      [&] { test::decodeWithLibjpeg(jpeg, gray.bytes); });
}

}  // namespace

// With 9 ms for libjpeg-turbo and 12 ms for ours the speed is 0.75, which meets 0.7.
std::vector<Benchmark> codecBenchmarks() {
  return {
      {"JPEG decoding, A4 at 300 dpi, 4:2:0", "libjpeg-turbo with SIMD", speedAtLeast(0.7),
       [] { return measureJpeg(ColorMode::Color); }},
      {"JPEG decoding, A4 at 300 dpi, grey", "libjpeg-turbo with SIMD", speedAtLeast(0.7),
       [] { return measureJpeg(ColorMode::Gray); }},
      {"JBIG decoding, A4 at 600 dpi", "libjpeg-turbo without SIMD, grey", speedAtLeast(1.0),
       measureJbig},
  };
}

}  // namespace bench
