#include "smb/ndr/string_types.h"

#include <algorithm>

#include "smb/ndr/basic_types.h"
#include "smb/ndr/engine.h"
#include "smb/ndr/utf8.h"

namespace ndr {
namespace {

constexpr uint32_t kMaxSentUnits = 256;
constexpr uint32_t kMaxSentBytes = 1024;

bool sendWide(const ndr_walk_ref& ref) {
  const char* text = static_cast<const char*>(ref.local_addr);
  for (uint32_t index = 0; index < ref.actual_count; ++index) {
    char16_t unit = 0;
    const int size = utf8_to_wchar(&unit, text, kMaxUtf8Sequence);
    if (size < 0) return fail(ref, Failure::BadString, Site::WideStringLength);
    if (!walkElement(ref, _wchar, index, &unit)) return false;
    if (unit == 0) break;
    text += size;
  }
  return true;
}

bool receiveWide(const ndr_walk_ref& ref) {
  char* text = static_cast<char*>(ref.local_addr);
  for (uint32_t index = 0; index < ref.actual_count; ++index) {
    char16_t unit = 0;
    if (!walkElement(ref, _wchar, index, &unit)) return false;
    if (unit == 0) break;
    text += wchar_to_utf8(text, unit);
  }
  *text = '\0';
  return true;
}

bool walkWide(ndr_walk_ref& ref) { return isReceiving(ref) ? receiveWide(ref) : sendWide(ref); }

// Received elements go into zeroed memory that has room for one more.
bool walkVerbatim(ndr_walk_ref& ref) {
  return walkElements(ref, *ref.wire_type->element, ref.actual_count);
}

template <typename Element>
constexpr ndr_type_desc stringOf(const ndr_type_desc& element, const char* name) {
  return {.type_name = name,
          .alignment = sizeof(Element) - 1,
          .kind = Kind::String,
          .walk = walkVerbatim,
          .wire_element_size = sizeof(Element),
          .local_element_size = sizeof(Element),
          .element = &element};
}

}  // namespace

constinit const ndr_type_desc s_wchar = {
    .type_name = "s_wchar",
    .alignment = sizeof(char16_t) - 1,
    .kind = Kind::String,
    .walk = walkWide,
    .wire_element_size = sizeof(char16_t),
    .local_element_size = sizeof(char),
    .element = &_wchar,
};

constinit const ndr_type_desc s_char = stringOf<char>(_char, "s__char");
constinit const ndr_type_desc s_uchar = stringOf<uint8_t>(_uchar, "s__uchar");
constinit const ndr_type_desc s_int8_t = stringOf<int8_t>(_int8_t, "s__int8_t");
constinit const ndr_type_desc s_int16_t = stringOf<int16_t>(_int16_t, "s__int16_t");
constinit const ndr_type_desc s_int32_t = stringOf<int32_t>(_int32_t, "s__int32_t");
constinit const ndr_type_desc s_int64_t = stringOf<int64_t>(_int64_t, "s__int64_t");
constinit const ndr_type_desc s_uint8_t = stringOf<uint8_t>(_uint8_t, "s__uint8_t");
constinit const ndr_type_desc s_uint16_t = stringOf<uint16_t>(_uint16_t, "s__uint16_t");
constinit const ndr_type_desc s_uint32_t = stringOf<uint32_t>(_uint32_t, "s__uint32_t");
constinit const ndr_type_desc s_uint64_t = stringOf<uint64_t>(_uint64_t, "s__uint64_t");

std::optional<uint32_t> countToSend(const ndr_type_desc& type, const void* local) {
  if (&type == &s_wchar) {
    // The size of a text that is not UTF-8 is too large as well.
    const uint32_t count = utf8_wchar_size(static_cast<const char*>(local)) / 2 + 1;
    if (count > kMaxSentUnits) return std::nullopt;
    return count;
  }
  const uint32_t size = type.local_element_size;
  const auto* element = static_cast<const uint8_t*>(local);
  for (uint32_t count = 1; count * size <= kMaxSentBytes; ++count, element += size) {
    if (std::all_of(element, element + size, [](uint8_t byte) { return byte == 0; })) return count;
  }
  return std::nullopt;
}

uint64_t sizeToReceive(const ndr_type_desc& type, uint32_t count) {
  return (uint64_t{count} + 1) * (&type == &s_wchar ? kMaxUtf8Sequence : type.local_element_size);
}

}  // namespace ndr
