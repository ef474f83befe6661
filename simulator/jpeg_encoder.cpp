/*
 * Compresses a band of an image's lines in memory with libjpeg and returns the finished stream as
 * a vector.
 */
#include "simulator/jpeg_encoder.h"

// The library's header needs FILE declared.
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace simulator {

std::vector<uint8_t> encodeJpeg(const Image& image, uint32_t firstLine, uint32_t lineCount,
                                const JpegOptions& options) {
  // The library fails only on misuse; its own handler then says why and ends the process.
  jpeg_error_mgr errors;
  jpeg_compress_struct jpeg;
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer and sets pointer and size by the time compression finishes,
  // so both are read only after that. The memory is released here with free().
  jpeg_mem_dest(&jpeg, &buffer, &size);

  const bool color = image.mode == ColorMode::Color;
  jpeg.image_width = image.width;
  jpeg.image_height = lineCount;
  jpeg.input_components = color ? 3 : 1;
  jpeg.in_color_space = color ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, options.quality, TRUE);
  // Must follow jpeg_set_defaults(), which sets sampling factors of its own. Only the first
  // component is changed: 2 by 2 against 1 by 1 for the others halves the colour resolution both
  // ways.
  jpeg.comp_info[0].h_samp_factor = color && options.subsampled ? 2 : 1;
  jpeg.comp_info[0].v_samp_factor = jpeg.comp_info[0].h_samp_factor;
  jpeg.restart_interval = options.restartInterval;
  jpeg.optimize_coding = options.optimizedTables;

  jpeg_start_compress(&jpeg, TRUE);
  for (uint32_t y = firstLine; y < firstLine + lineCount; ++y) {
    auto* line = const_cast<JSAMPLE*>(image.lines(y, 1).data());
    jpeg_write_scanlines(&jpeg, &line, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);

  std::vector<uint8_t> stream(buffer, buffer + size);
  std::free(buffer);
  return stream;
}

}  // namespace simulator
