/*
 * Writes a bitmap as a text header followed by its lines, without any padding that the bitmap has.
 * The first step that fails stops the rest, and its errno becomes the result.
 */
#include "netpbm.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "imaging/bit_line.h"
#include "pixels.h"
#include "platform/file.h"

namespace host {
namespace {

bool writeHeader(const RasterSlab& bitmap, std::FILE* file) {
  const char* header = bitmap.Format() == ImageFormat::Rgb24   ? "P6\n%u %u\n255\n"
                       : bitmap.Format() == ImageFormat::Gray8 ? "P5\n%u %u\n255\n"
                                                               : "P4\n%u %u\n";
  return std::fprintf(file, header, bitmap.Width(), bitmap.Height()) > 0;
}

bool writeLines(const imaging::SourceImage& image, std::FILE* file) {
  const size_t size = imaging::lineBytes(image.width, image.bitsPerPixel);
  const bool blackWhite = image.bitsPerPixel == imaging::kBlackWhiteBits;
  std::vector<uint8_t> inverted(blackWhite ? size : 0);
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* line = image.line(y);
    if (blackWhite) {
      // In the file 1 is black.
      for (size_t i = 0; i < size; ++i) inverted[i] = ~line[i];
      // Clears the padding bits that the inversion may have set. A width of 10 keeps 2 bits of the
      // last byte, and a width of 16 keeps all 8.
      inverted.back() &= imaging::leadingBits((image.width - 1) % 8 + 1);
      line = inverted.data();
    }
    if (std::fwrite(line, 1, size, file) != size) return false;
  }
  return true;
}

}  // namespace

int saveAsNetpbm(const RasterSlab& bitmap, const char* path) noexcept try {
  constexpr size_t kBufferSize = 256 << 10;
  // Declared before the file, so that it outlives the stream that writes through it.
  std::vector<char> buffer(kBufferSize);
  errno = 0;
  platform::File file = platform::createFile(path);
  if (file) std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  // Closing is part of the test because it flushes the buffer and may be what finds the disk full.
  // The release keeps the file from being closed twice.
  const bool saved = file && writeHeader(bitmap, file.get()) &&
                     writeLines(LockedSource(bitmap), file.get()) &&
                     std::fclose(file.release()) == 0;
  if (saved) return 0;
  // EIO stands in when a call failed without setting errno.
  return errno != 0 ? errno : EIO;
} catch (const std::bad_alloc&) {
  return ENOMEM;
}

}  // namespace host
