#include "scan/data_type.h"

#include "scan/names.h"

namespace KelvaneFramework::QTRXSDK {

const char* QTRXDataTypeToText(QTRXDataType type) {
  static constexpr const char* kNames[] = {
      "UNDEFINED",    "NULL_DATA", "BW_BITS",   "GRAY_BYTES", "RGB_TRIPLETS",
      "BGR_TRIPLETS", "RGB_LINES", "JBIG_DATA", "JPEG_DATA",  "ENCODED_DATA",
  };
  return nameOf(type, kNames, "UNSUPPORTED");
}

}  // namespace KelvaneFramework::QTRXSDK
