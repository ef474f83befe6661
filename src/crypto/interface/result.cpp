/*
 * Turns a Result into a short English text by searching a constant table.
 */
#include "crypto/result.h"

#include <utility>

namespace crypto {

// The text is a string literal, so it stays valid for the whole run and must not be freed. The
// search does not depend on the numbers behind the enumerators or on their order.
const char* resultText(Result result) {
  static constexpr std::pair<Result, const char*> kTexts[] = {
      {Result::Ok, "Ok"},
      {Result::FunctionFailed, "Function failed"},
      {Result::FunctionNotSupported, "Function not supported"},
      {Result::PaddingInvalid, "Padding is invalid"},
      {Result::AlgorithmInvalid, "Algorithm is invalid"},
      {Result::EngineInvalid, "Engine is invalid"},
      {Result::ModeInvalid, "Symmetric mode is invalid"},
      {Result::KeySizeInvalid, "Key size is invalid"},
      {Result::MappingTableInvalid, "Mapping table is invalid"},
      {Result::KeyNotInStore, "KMM is invalid"},
      {Result::KeyInvalid, "Key is invalid"},
      {Result::OperationActive, "Operation is active"},
      {Result::OperationNotInitialized, "Operation not initialized"},
      {Result::TooManySessions, "Too many open sessions"},
      {Result::SessionHandleInvalid, "Session handle is invalid"},
      {Result::NotInitialized, "CrAL not initialized"},
      {Result::AlreadyInitialized, "CrAL already initialized"},
      {Result::InvalidParameter, "Invalid parameter"},
  };
  for (const auto& [code, text] : kTexts) {
    if (code == result) return text;
  }
  // Reached by a value without an entry in the table, so the caller gets a text and never null.
  return "unknown";
}

}  // namespace crypto
