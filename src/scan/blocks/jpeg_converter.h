#pragma once

#include "codec/jfif_decoder.h"
#include "scan/blocks/image_converter.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Yields grey bytes or R, G, B triplets, by the number of components in the stream.
class QTRXJpegImageConverter final : public IQTRXImageConverter {
 public:
  DecodedImage decode(std::span<const uint8_t> input, std::span<uint8_t> output) override;

 private:
  ImgLib::CJFIFDecoder decoder_;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
