/*
 * Decodes PNM and JPEG files into images and judges them against others in two ways. compare goes
 * sample by sample and serves isServedPage and isAlike; for JPEG pages its source is rebuilt from
 * the very blocks that the scanner sent. isPreviewOf compares means over a coarse grid instead, so
 * that sizes need not match. Both read pixels through sampleOf, which hides the differences
 * between the modes.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
// This one needs the types of cstdio.
#include <jpeglib.h>

namespace test {
namespace {

using simulator::ColorMode;

// Two decoders may differ by one level in each of Y, Cb and Cr.
constexpr int kJpegTolerance = 3;

unsigned channelsOf(const Image& image) { return image.mode == ColorMode::Color ? 3 : 1; }

// From 0, which is black, to 255. An image of one channel answers for all three.
int sampleOf(const Image& image, uint32_t x, uint32_t y, unsigned channel) {
  const uint8_t* line = &image.bytes[y * image.bytesPerLine()];
  // The shift binds tighter than the mask, and a set bit is black: for x = 10 this tests 0x80 >> 2
  // = 0x20 in byte 1.
  if (isBilevel(image.mode)) return line[x / 8] & 0x80 >> x % 8 ? 0 : 255;
  return image.mode == ColorMode::Color ? line[3 * x + channel] : line[x];
}

// The least and the greatest sample at most `reach` pixels away.
std::pair<int, int> rangeAround(const Image& image, uint32_t x, uint32_t y, unsigned channel,
                                uint32_t reach) {
  int low = 255;
  int high = 0;
  // The coordinates are unsigned, so the reach is cut to y before subtracting; y = 0 would
  // otherwise wrap around and skip the loop.
  for (uint32_t v = y - std::min(y, reach); v <= y + reach && v < image.height; ++v) {
    for (uint32_t u = x - std::min(x, reach); u <= x + reach && u < image.width; ++u) {
      const int sample = sampleOf(image, u, v, channel);
      low = std::min(low, sample);
      high = std::max(high, sample);
    }
  }
  return {low, high};
}

testing::AssertionResult compare(const Image& page, const Image& source, unsigned factor,
                                 int tolerance) {
  if (page.width != factor * source.width || page.height != factor * source.height ||
      page.mode != source.mode) {
    return testing::AssertionFailure()
           << page.width << " x " << page.height << pnmExtension(page) << " is not " << factor
           << " times " << source.width << " x " << source.height << pnmExtension(source);
  }
  if (page == source) return testing::AssertionSuccess();
  for (unsigned channel = 0; channel < channelsOf(page); ++channel) {
    for (uint32_t pixel = 0; pixel < source.width * source.height; ++pixel) {
      const uint32_t x = pixel % source.width;
      const uint32_t y = pixel / source.width;
      // At factor 1 the range is the source sample itself. In an enlarged page, interpolation may
      // mix in neighbours, so the 3 by 3 pixels around it set the bounds.
      const auto [low, high] = rangeAround(source, x, y, channel, factor > 1 ? 1 : 0);
      // Visits the square of page pixels that one source pixel became: with factor 2, i = 3 is its
      // lower right one, at offset 1, 1.
      for (unsigned i = 0; i < factor * factor; ++i) {
        const int sample =
            sampleOf(page, factor * x + i % factor, factor * y + i / factor, channel);
        if (sample >= low - tolerance && sample <= high + tolerance) continue;
        return testing::AssertionFailure()
               << "channel " << channel << " of the served pixel " << x << ", " << y << " became "
               << sample << ", not " << low << " to " << high;
      }
    }
  }
  return testing::AssertionSuccess();
}

// What libjpeg-turbo makes of the page's blocks, upright.
Image decodeBlocks(const simulator::Scanner& scanner, const simulator::ServedPage& served) {
  Image sent;
  for (const simulator::Block& block : scanner.blocks(served)) {
    // Each block is a complete JPEG file. The bands are stacked from top to bottom, so the heights
    // add up while width and mode are taken from the last.
    const Image band = decodeJpeg({block.data.begin(), block.data.end()});
    sent.mode = band.mode;
    sent.width = band.width;
    sent.height += band.height;
    sent.bytes.insert(sent.bytes.end(), band.bytes.begin(), band.bytes.end());
  }
  // Completes the full circle: a page served with 1 quarter turn gets 3 more, and the remainder
  // turns 4 into 0 for one that was not turned.
  return turnedClockwise(std::move(sent), (4 - served.quarterTurns) % 4);
}

// The mean of each channel in each cell of a coarse grid, whose lines may run through pixels.
std::vector<double> coarsely(const Image& image) {
  constexpr unsigned kCells = 8;
  constexpr unsigned kProbesPerCell = 40;  // in each direction
  constexpr unsigned kProbes = kCells * kProbesPerCell;
  const auto place = [](unsigned probe, uint32_t size) {
    // The middle of the probe's share of the size, in whole numbers. The factor is at most 639 of
    // 640, so the result stays below size: for 100 pixels, probe 0 gives 0 and probe 319 gives 99.
    return (2 * probe + 1) * size / (2 * kProbes);
  };
  // Three means per cell even for a grey image, whose one channel sampleOf repeats. Thus the
  // vectors of any two images have the same 192 entries.
  std::vector<double> means(kCells * kCells * 3);
  for (unsigned v = 0; v < kProbes; ++v) {
    for (unsigned u = 0; u < kProbes; ++u) {
      const size_t cell = v / kProbesPerCell * kCells + u / kProbesPerCell;
      for (unsigned channel = 0; channel < 3; ++channel) {
        const int sample = sampleOf(image, place(u, image.width), place(v, image.height), channel);
        means[3 * cell + channel] += double(sample) / (kProbesPerCell * kProbesPerCell);
      }
    }
  }
  return means;
}

}  // namespace

Image decodePnm(const std::string& file) {
  std::istringstream text(file);
  std::string kind;
  uint32_t width = 0;
  uint32_t height = 0;
  text >> kind >> width >> height;
  Image image(width, height,
              kind == "P4"   ? ColorMode::LineArt
              : kind == "P5" ? ColorMode::Gray
                             : ColorMode::Color);
  // The samples are taken from the end, as the header's length varies. A file too short for its
  // stated size is not copied from, since the start would lie before its beginning.
  if (file.size() > image.bytes.size()) {
    std::copy(file.end() - image.bytes.size(), file.end(), image.bytes.begin());
  }
  // Writing the image again checks all at once: an unknown kind, which was taken for colour above,
  // a short file or an unusual header does not give back the same bytes.
  if (toPnm(image) != file) throw std::runtime_error("this is no binary PBM, PGM or PPM file");
  return image;
}

Image decodeJpeg(const std::string& file) {
  jpeg_decompress_struct decoder;
  jpeg_error_mgr errors;
  // The standard handler ends the program on a fatal error. Corrupt data that libjpeg can work
  // around is merely counted as a warning, hence the check of num_warnings at the end.
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  jpeg_read_header(&decoder, TRUE);
  decoder.do_fancy_upsampling = FALSE;  // we replicate chroma
  jpeg_start_decompress(&decoder);
  Image image(decoder.output_width, decoder.output_height,
              decoder.output_components == 1 ? ColorMode::Gray : ColorMode::Color);
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the next line
  // to fill.
  while (decoder.output_scanline < image.height) {
    JSAMPROW line = &image.bytes[decoder.output_scanline * image.bytesPerLine()];
    jpeg_read_scanlines(&decoder, &line, 1);
  }
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
  if (errors.num_warnings > 0) throw std::runtime_error("this JPEG file is damaged");
  return image;
}

testing::AssertionResult isServedPage(const Image& page, const simulator::Scanner& scanner,
                                      const simulator::ServedPage& served, unsigned factor) {
  // One level off in both Y and Cb moves blue by 1 + 1.772, so JPEG pages need a tolerance of 3.
  // Uncompressed ones must match exactly at factor 1.
  auto result = served.compression == simulator::Compression::Jpeg
                    ? compare(page, decodeBlocks(scanner, served), factor, kJpegTolerance)
                    : compare(page, scanner.uprightImage(served), factor, 0);
  return result << " (page " << served.number << ')';
}

testing::AssertionResult isAlike(const Image& page, const Image& expected, int tolerance) {
  return compare(page, expected, 1, tolerance);
}

testing::AssertionResult isPreviewOf(const Image& preview, const Image& page) {
  // Another page of the stack is off by more than 4.
  constexpr double kMostMeanDifference = 3.5;
  const std::vector<double> shown = coarsely(preview);
  const std::vector<double> expected = coarsely(page);
  double difference = 0;
  for (size_t i = 0; i < shown.size(); ++i) difference += std::abs(shown[i] - expected[i]);
  // Over 192 entries the limit allows a sum of 672 levels, so a few cells may be far off if the
  // others are close.
  difference /= shown.size();
  if (difference <= kMostMeanDifference) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the preview is off by " << difference << " levels";
}

}  // namespace test
