// The engine's unit of work: one value, with its place in the PDU and in local memory.
#pragma once

#include <cstdint>
#include <cstring>

#include "smb/ndr/type_desc.h"

namespace ndr {

struct ndr_wire_stream;

constexpr uint32_t kNotPlaced = 0xFFFFFFFF;

// The label of an array's element. A trace fills in the index.
inline constexpr char kElementLabel[] = "[%u]";

// An outer reference stands for a value that takes its own stretch of the PDU: a parameter or a
// referent. It lives in the stream's heap and queue. An inner one stands for a part of such a value
// and lives on the stack.
struct ndr_walk_ref {
  ndr_walk_ref* link = nullptr;
  const ndr_walk_ref* parent = nullptr;
  ndr_wire_stream* owner_stream = nullptr;
  const ndr_type_desc* wire_type = nullptr;
  const char* label = nullptr;
  uint32_t index = 0;

  uint32_t wire_pos = 0;
  void* local_addr = nullptr;
  void* owner_ptr = nullptr;  // The local pointer that receives what unmarshalling allocates.

  Attributes deferred_attrs = kPlain;  // For the outer step.
  // For the inner step. On a conformant construct, kSizeIs says that its count has been given.
  Attributes attrs = kPlain;
  bool is_construct = false;
  bool natural_align = false;  // Aligns an outer value by its type instead of to 4 bytes.

  uint32_t elem_count = 0;  // Of a string, the maximum count.
  uint32_t actual_count = 0;
  uint32_t selector = 0;
  uint32_t fixed_count = 0;
  uint32_t wire_end = 0;
};

inline uint8_t* localBytes(const ndr_walk_ref& ref) {
  return static_cast<uint8_t*>(ref.local_addr);
}

// An inner reference to what lies `wireOffset` bytes into `whole`.
inline ndr_walk_ref partOf(const ndr_walk_ref& whole, const ndr_type_desc& type, const char* label,
                           uint32_t wireOffset, void* local) {
  return {.parent = &whole,
          .owner_stream = whole.owner_stream,
          .wire_type = &type,
          .label = label,
          .wire_pos = whole.wire_pos + wireOffset,
          .local_addr = local};
}

// Local pointers are of many types, so the engine moves them as bytes.
inline void* loadPointer(const void* place) {
  void* pointer;
  std::memcpy(&pointer, place, sizeof pointer);
  return pointer;
}

inline void storePointer(void* place, const void* pointer) {
  std::memcpy(place, &pointer, sizeof pointer);
}

}  // namespace ndr
