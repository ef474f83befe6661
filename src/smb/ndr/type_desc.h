// How a type crosses the wire in NDR, the Network Data Representation of DCE 1.1 RPC.
//
// A structure, union or parameter block T is an ordinary struct whose description is T::desc. In
// these structs `const char*` is UTF-8 text that travels as a wide string, and any other pointer
// leads to one element unless a comment names its count. A struct that derives from another has
// the same members under a name of its own.
#pragma once

#include <cstdint>
#include <span>

#include "smb/ndr/failure.h"

namespace ndr {

struct ndr_type_desc;
struct ndr_walk_ref;

enum class Kind : uint16_t {
  Basic = 0x0000,
  String = 0x0300,
  Union = 0x0400,
  Structure = 0x0500,
  Operation = 0x0600,
  Interface = 0x0700,
};

// How a member or parameter relates to its type.
using Attributes = uint8_t;
constexpr Attributes kPlain = 0x00;
constexpr Attributes kSizeIs = 0x01;    // An array of elem_count elements.
constexpr Attributes kLengthIs = 0x02;  // Accepted nowhere.
constexpr Attributes kSwitchIs = 0x04;  // A union whose arm the selector chooses.
constexpr Attributes kString = 0x08;
constexpr Attributes kPointer = 0x10;     // Has an identifier on the wire and may be null.
constexpr Attributes kReference = 0x20;   // Has none and may not.
constexpr Attributes kFixedArray = 0x40;  // An array of fixed_count elements.

// Where a field lies in its local struct.
struct LocalField {
  uint16_t offset = 0;
  uint16_t size = 0;
};

// A member of a structure, an arm of a union, a parameter, or an operation of an interface.
struct Row {
  const char* label = nullptr;
  const ndr_type_desc* type = nullptr;
  Attributes attrs = kPlain;
  uint16_t wire_offset = 0;
  uint16_t fixed_count = 0;
  LocalField local;
  LocalField governor;  // The field that holds the count (kSizeIs) or the selector (kSwitchIs).

  uint32_t selector = 0;  // What chooses this arm or operation.
  bool is_default = false;

  bool in_request = false;
  bool in_response = false;
};

struct ndr_type_desc {
  const char* type_name = nullptr;
  uint8_t alignment = 0;  // A mask: 0, 1, 3 or 7.
  Kind kind = Kind::Basic;
  bool (*walk)(ndr_walk_ref& ref) = nullptr;

  // The fixed part, and each element of the conformant part that follows it.
  uint16_t wire_size = 0;
  uint16_t wire_element_size = 0;
  uint16_t local_size = 0;
  uint16_t local_element_size = 0;

  std::span<const Row> rows;
  Site no_arm_site = Site::None;           // Of a union or an interface.
  const ndr_type_desc* element = nullptr;  // Of a string.
};

constexpr bool isVarying(const ndr_type_desc& type) { return type.wire_element_size != 0; }

}  // namespace ndr
