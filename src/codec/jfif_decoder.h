// Decodes the JPEG streams that scanners send: baseline, 8 bits, in grey or in YCbCr with 4:4:4 or
// 4:2:0 sampling. Every other kind is refused.
#pragma once

#include <cstdint>
#include <span>

#include "codec/jpeg/frame.h"

namespace ImgLib {

class CJFIFDecoder {
 public:
  // Returns the size of the image in bytes, or 0 on failure.
  //
  // Without an output it only reads the frame header; the size may then be above
  // codec::kMaxDecodedSize. With one it writes unpadded lines of grey bytes or of R, G, B triplets,
  // top down, and fails when they do not fit or when the stream's frame is not the one that this
  // object read last. Damaged coded data gives wrong samples; it is only noticed when it leaves
  // bytes over. Bytes after the end of the stream are ignored.
  uint64_t Decode(std::span<const uint8_t> stream, std::span<uint8_t> output = {});

  // 0 until a frame has been found.
  uint32_t GetWidth() const { return frame_.width; }
  uint32_t GetHeight() const { return frame_.height; }

 private:
  codec::jpeg::Frame frame_;
};

}  // namespace ImgLib
