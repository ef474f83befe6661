// The forms that the data of an image block can have.
#pragma once

#include <cstdint>

namespace KelvaneFramework::QTRXSDK {

// The lines of the raw types, BW_BITS to RGB_LINES, follow one another without padding.
enum class QTRXDataType : uint32_t {
  UNDEFINED,  // the block is free
  NULL_DATA,
  BW_BITS,  // the first pixel is a byte's highest bit, and 1 is black
  GRAY_BYTES,
  RGB_TRIPLETS,
  BGR_TRIPLETS,
  RGB_LINES,  // each line holds all its red bytes, then the green, then the blue
  JBIG_DATA,
  JPEG_DATA,
  ENCODED_DATA,  // no block holds it
};

// The enumerator's name; "UNSUPPORTED" for any other value.
const char* QTRXDataTypeToText(QTRXDataType type);

constexpr bool QTRXIsRawType(QTRXDataType type) {
  return type >= QTRXDataType::BW_BITS && type <= QTRXDataType::RGB_LINES;
}

constexpr bool QTRXIsCompressedType(QTRXDataType type) {
  return type == QTRXDataType::JBIG_DATA || type == QTRXDataType::JPEG_DATA;
}

constexpr bool QTRXIsColorType(QTRXDataType type) {
  return type >= QTRXDataType::RGB_TRIPLETS && type <= QTRXDataType::RGB_LINES;
}

// 0 unless the type is raw. BW_BITS rounds down.
constexpr uint64_t QTRXBytesPerLine(uint32_t width, QTRXDataType type) {
  if (type == QTRXDataType::BW_BITS) return width / 8;
  if (type == QTRXDataType::GRAY_BYTES) return width;
  return QTRXIsColorType(type) ? uint64_t{3} * width : 0;
}

}  // namespace KelvaneFramework::QTRXSDK
