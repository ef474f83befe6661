/*
 * Adapts the JFIF decoder to the converter interface, handing on its size result unchanged.
 */
#include "scan/blocks/jpeg_converter.h"

namespace KelvaneFramework::QTRXSDK::Inner {

DecodedImage QTRXJpegImageConverter::decode(std::span<const uint8_t> input,
                                            std::span<uint8_t> output) {
  // Comes first: the dimensions are read from the decoder after it.
  const uint64_t size = decoder_.Decode(input, output);
  return {size, decoder_.GetWidth(), decoder_.GetHeight()};
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
