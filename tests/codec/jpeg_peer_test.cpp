/*
 * Encodes a drawn page in several JPEG layouts, decodes each stream with CJFIFDecoder and with
 * libjpeg, and compares the two results byte by byte.
 */
#include <gtest/gtest.h>

#include "codec/jfif_decoder.h"
#include "codec/libjpeg_peer.h"
#include "simulator/jpeg_encoder.h"
#include "simulator/page/document.h"

namespace ImgLib {
namespace {

using simulator::ColorMode;

TEST(JfifDecoder, AgreesWithLibjpegWithinRounding) {
  const std::pair<ColorMode, simulator::JpegOptions> cases[] = {
      {ColorMode::Gray, {}},
      {ColorMode::Gray, {.quality = 100, .restartInterval = 1, .optimizedTables = true}},
      {ColorMode::Color, {}},
      {ColorMode::Color, {.quality = 30, .restartInterval = 7, .optimizedTables = true}},
      {ColorMode::Color, {.quality = 100, .subsampled = false}},
      {ColorMode::Color, {.subsampled = false, .restartInterval = 40}},
  };
  for (const auto& [mode, options] : cases) {
    // Neither side is a multiple of 8 (533 = 66 * 8 + 5, 301 = 37 * 8 + 5), so the blocks at the
    // right and bottom edges are cut.
    const auto page = simulator::drawPage({.width = 533, .height = 301, .mode = mode, .noise = 3});
    const auto stream = simulator::encodeJpeg(page, 0, page.height, options);
    std::vector<uint8_t> ours(page.bytes.size()), theirs(page.bytes.size());
    ASSERT_EQ(CJFIFDecoder().Decode(stream, ours), ours.size());
    test::decodeWithLibjpeg(stream, theirs);

    // The transforms may round a sample apart; in blue, one step of chroma is up to two more.
    const int tolerance = mode == ColorMode::Gray ? 1 : 3;
    size_t unequal = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      ASSERT_LE(std::abs(ours[i] - theirs[i]), tolerance) << options.quality << " at " << i;
      unequal += ours[i] != theirs[i];
    }
    // The tolerance alone would pass a decoder that is one off everywhere, so fewer than one byte
    // in twenty may differ.
    EXPECT_LT(unequal, ours.size() / 20);
  }
}

}  // namespace
}  // namespace ImgLib
