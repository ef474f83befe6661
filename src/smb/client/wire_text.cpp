#include "smb/client/wire_text.h"

#include <array>

namespace smb {
namespace {

constexpr size_t kMaxWireText = 512;
constexpr size_t kMaxCallerCopy = 32768;

}  // namespace

Error smb_put_dmem(mb_chain& chain, Charset charset, std::string_view text, Conversion how,
                   size_t* length) {
  if (text.empty()) return Error::None;
  std::array<uint8_t, kMaxWireText> converted;
  size_t size = 0;
  if (const Error error = smb_convert_to_wire(text, converted, size, how, charset); failed(error)) {
    return error;
  }
  if (charset == Charset::Unicode) mb_add_pad_byte(chain);
  mb_put_mem(chain, std::span(converted).first(size));
  if (length) *length += size;
  return Error::None;
}

Error smb_put_dstring(mb_chain& chain, Charset charset, std::string_view text, Conversion how) {
  if (const Error error = smb_put_dmem(chain, charset, text, how); failed(error)) return error;
  if (charset == Charset::Unicode) {
    mb_add_u16le(chain, 0);
  } else {
    mb_add_u8(chain, 0);
  }
  return Error::None;
}

std::string smb_wire_to_local(Charset charset, ByteView text) {
  constexpr size_t kGreatestGrowth = 9;
  std::string local(kGreatestGrowth * text.size(), '\0');
  size_t size = 0;
  // Of a text that does not convert whole, what did stays.
  static_cast<void>(smb_convert_from_wire(text, local, size, {.privateUse = true}, charset));
  local.resize(size);
  return local;
}

size_t smb_bounded_copy(std::span<char> destination, std::string_view source) {
  if (!destination.empty()) {
    destination[source.copy(destination.data(), destination.size() - 1)] = '\0';
  }
  return source.size();
}

std::optional<Bytes> smb_dup_memory(ByteView source) {
  if (source.size() > kMaxCallerCopy) return {};
  return Bytes(source.begin(), source.end());
}

}  // namespace smb
