// Texts on their way into messages, out of them, and into the fields of the caller's records.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "smb/client/unicode.h"
#include "smb/port/build_chain.h"

namespace smb {

// Puts the text without a terminator, Unicode at an even offset. InvalidArgument when it is not
// UTF-8, NameTooLong when it has more than 256 characters. `length` grows by the bytes put, not
// counting a pad byte.
Error smb_put_dmem(mb_chain& chain, Charset charset, std::string_view text, Conversion how = {},
                   size_t* length = nullptr);

// The same, with a terminator.
Error smb_put_dstring(mb_chain& chain, Charset charset, std::string_view text, Conversion how = {});

// Private-use characters come back as what they stand for. A bad character ends the text.
std::string smb_wire_to_local(Charset charset, ByteView text);

// Copies what fits with a terminator, and returns the length of the source.
size_t smb_bounded_copy(std::span<char> destination, std::string_view source);

inline std::string smb_dup_string(std::span<const char> field) {
  return std::string(textIn(field));
}

// A copy of an address or a name from a caller; none when it is longer than any of those can be.
std::optional<Bytes> smb_dup_memory(ByteView source);

}  // namespace smb
