/*
 * Decodes a whole JPEG stream with libjpeg into a buffer whose size must match the image exactly.
 */
#include "codec/libjpeg_peer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// Needs FILE and size_t.
#include <jpeglib.h>

namespace test {

void decodeWithLibjpeg(std::span<const uint8_t> stream, std::span<uint8_t> pixels) {
  jpeg_error_mgr errors;
  jpeg_decompress_struct decoder;
  // The standard handler exits the process on a fatal error, so the calls below need no checks for
  // one.
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, stream.data(), stream.size());
  jpeg_read_header(&decoder, TRUE);
  // Must come after the header is read, which sets the defaults, and before decompression starts.
  decoder.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&decoder);

  const size_t lineSize = size_t{decoder.output_width} * size_t(decoder.output_components);
  if (lineSize * decoder.output_height != pixels.size()) std::abort();
  std::vector<JSAMPROW> lines;
  for (size_t start = 0; start < pixels.size(); start += lineSize) lines.push_back(&pixels[start]);
  // One call may return fewer lines than it was asked for.
  while (decoder.output_scanline < decoder.output_height) {
    jpeg_read_scanlines(&decoder, &lines[decoder.output_scanline],
                        decoder.output_height - decoder.output_scanline);
  }
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
}

}  // namespace test
