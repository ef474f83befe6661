#include "smb/ndr/basic_types.h"

#include "smb/ndr/stream.h"

namespace ndr {
namespace {

bool walkBasic(ndr_walk_ref& ref) {
  ndr_wire_stream& stream = *ref.owner_stream;
  const uint32_t size = ref.wire_type->wire_size;
  switch (stream.mode) {
    case Mode::Marshall:
      return stream.methods->put(stream, ref.wire_pos, size, ref.local_addr, stream.byte_swap,
                                 &ref);
    case Mode::Unmarshall:
      return stream.methods->get(stream, ref.wire_pos, size, ref.local_addr, stream.byte_swap,
                                 &ref);
    default:
      return fail(ref, Failure::BadMode, Site::BasicValue);
  }
}

template <typename Local>
constexpr ndr_type_desc basic(const char* name) {
  return {.type_name = name,
          .alignment = sizeof(Local) - 1,
          .kind = Kind::Basic,
          .walk = walkBasic,
          .wire_size = sizeof(Local),
          .local_size = sizeof(Local)};
}

}  // namespace

constinit const ndr_type_desc _char = basic<char>("_char");
constinit const ndr_type_desc _uchar = basic<uint8_t>("_uchar");
constinit const ndr_type_desc _wchar = basic<char16_t>("_wchar");
constinit const ndr_type_desc _int8_t = basic<int8_t>("_int8_t");
constinit const ndr_type_desc _int16_t = basic<int16_t>("_int16_t");
constinit const ndr_type_desc _int32_t = basic<int32_t>("_int32_t");
constinit const ndr_type_desc _int64_t = basic<int64_t>("_int64_t");
constinit const ndr_type_desc _uint8_t = basic<uint8_t>("_uint8_t");
constinit const ndr_type_desc _uint16_t = basic<uint16_t>("_uint16_t");
constinit const ndr_type_desc _uint32_t = basic<uint32_t>("_uint32_t");
constinit const ndr_type_desc _uint64_t = basic<uint64_t>("_uint64_t");

}  // namespace ndr
