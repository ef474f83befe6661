#include "scan/cral/result.h"

#include "scan/names.h"

namespace KelvaneFramework::CrALSDK {

const char* SCrALResultToText(SCrALResult result) {
  static constexpr const char* kNames[] = {"SUCCESS", "UNKNOWN", "MISUSE", "NOT_SUPPORTED",
                                           "INVALID_PARAMETER"};
  return QTRXSDK::nameOf(result, kNames, "UNDEFINED");
}

}  // namespace KelvaneFramework::CrALSDK
