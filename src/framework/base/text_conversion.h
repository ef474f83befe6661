// Conversions between UTF-16, the C runtime's current code page ("ANSI") and UTF-8.
#pragma once

#include <cstdint>

#include "framework/base/kf_string.h"

namespace KelvaneFramework {

// False, with the target's text unchanged, for a null or empty source and for one that the code
// page cannot hold. With a count the source needs no terminator.
bool WideToAnsi(TKFString& target, const char16_t* text);
bool WideToAnsi(TKFString& target, const char16_t* text, uint32_t count);
bool AnsiToWide(TKFWideString& target, const char* text);
bool AnsiToWide(TKFWideString& target, const char* text, uint32_t count);

// False, with an empty target, for a null source and for an unpaired surrogate.
bool WideToUtf8String(TKFString& target, const char16_t* text);
bool WideToUtf8String(TKFString& target, const char16_t* text, uint32_t count);

enum class UtfResult { Ok, SourceExhausted, TargetExhausted, SourceIllegal };

// Lenient encodes an unpaired surrogate as if it were a character.
enum class UtfMode { Strict, Lenient };

// Moves both positions past the characters that it has converted whole.
UtfResult ConvertUTF16ToUTF8(const char16_t*& source, const char16_t* sourceEnd, char*& target,
                             const char* targetEnd, UtfMode mode);

}  // namespace KelvaneFramework
