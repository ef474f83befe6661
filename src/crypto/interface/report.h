// The failure lines, which go to standard output and never hold a secret.
#pragma once

#include <cstdio>

#include "crypto/core/error.h"
#include "crypto/result.h"

namespace crypto {

// Prints `line` and returns `result`.
inline Result report(const char* line, Result result) {
  std::fputs(line, stdout);
  return result;
}

// The result of a call into the core. A failure prints `line`, which may have a place for its code.
inline Result checked(Error error, const char* line) {
  if (!error) return Result::Ok;
  std::printf(line, int{error});
  return Result::FunctionFailed;
}

inline Result checked(Error error) { return error ? Result::FunctionFailed : Result::Ok; }

}  // namespace crypto
