// What the functions of the cryptographic interface answer.
#pragma once

#include <cstdint>

namespace crypto {

// Version 14 of clang-format takes the attribute for the start of a braced value.
// clang-format off
enum class [[nodiscard]] Result : uint32_t {
  Ok = 0,
  FunctionFailed = 5,
  FunctionNotSupported = 6,
  PaddingInvalid = 7,
  AlgorithmInvalid = 8,
  EngineInvalid = 9,
  ModeInvalid = 10,
  KeySizeInvalid = 11,
  MappingTableInvalid = 12,
  KeyNotInStore = 13,
  KeyInvalid = 14,
  OperationActive = 144,
  OperationNotInitialized = 145,
  TooManySessions = 177,
  SessionHandleInvalid = 179,
  NotInitialized = 400,
  AlreadyInitialized = 401,
  InvalidParameter = 416,
};
// clang-format on

constexpr bool failed(Result result) { return result != Result::Ok; }

// The words under which a result is logged; "unknown" for any other number.
const char* resultText(Result result);

}  // namespace crypto
