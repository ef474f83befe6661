#pragma once

#include "scan/blocks/image_converter.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Yields lines of whole bytes with 1 for black. The stream must state its height; lines that it
// does not reach are white.
class QTRXJBIGImageConverter final : public IQTRXImageConverter {
 public:
  DecodedImage decode(std::span<const uint8_t> input, std::span<uint8_t> output) override;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
