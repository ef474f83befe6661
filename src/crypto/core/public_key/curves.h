// The built-in elliptic curves (SEC 2).
#pragma once

#include "crypto/core/container.h"

namespace crypto {

enum class CurveId : uint32_t { None = 0, P192 = 409, Secp160r1 = 709 };

struct Curve {
  CurveId id;
  CurveParameters parameters;
  ByteView seed;
  const char* comment;
};

// Null for an id that is not built in.
const Curve* findCurve(CurveId id);

}  // namespace crypto
