// Texts are UTF-8 here, and UCS-2 or code page 437 on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "smb/port/bytes.h"
#include "smb/port/error.h"

namespace smb {

struct Conversion {
  bool bigEndian = false;      // of the UCS-2 side
  bool unterminated = false;   // no zero follows the output
  bool decompose = false;      // write canonical decompositions
  bool precompose = false;     // join marks to their base, unless decomposing
  bool escapeIllegal = false;  // a byte that is not UTF-8 becomes "%XX"
  bool privateUse = false;     // what file systems refuse stands at U+F000 on the wire
};

// The two converters answer InvalidArgument for bad input and NameTooLong when `out` is too small.
// `written` counts bytes without a terminator, also after a failure. A zero unit is U+2400 in
// UTF-8.
Error smb_ucs2_to_utf8(ByteView in, std::span<char> out, size_t& written, Conversion how);

// Stops at a NUL, and never writes a terminator.
Error smb_utf8_to_ucs2(std::string_view in, std::span<uint8_t> out, size_t& written,
                       Conversion how);

// None when the text is not UTF-8. The buffer is Bytes or, for a password, SecretBytes.
template <typename Buffer = Bytes>
std::optional<Buffer> smb_utf8_to_ucs2_string(std::string_view in, Conversion how);

// Empty when the text cannot be converted.
std::string smb_ucs2_to_utf8_string(ByteView in, Conversion how);

// In bytes, up to the first zero unit.
size_t smb_ucs2_length(ByteView text);

enum class Charset { Oem, Unicode };

// Precomposes. A character that the code page lacks becomes an underscore.
Error smb_convert_to_wire(std::string_view in, std::span<uint8_t> out, size_t& written,
                          Conversion how, Charset charset);

// Decomposes, and writes no terminator. Of a text in the code page it takes 256 bytes at most.
Error smb_convert_from_wire(ByteView in, std::span<char> out, size_t& written, Conversion how,
                            Charset charset);

}  // namespace smb
