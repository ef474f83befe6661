// The notation in which descriptions are written, and the walk functions that they share.
//
//   NDR_STRUCTURE(list, 8, 3, NDR_AT(0, count), NDR_AT(4, items).countedBy(NDR_FIELD(count)));
//
// describes a structure of 8 wire bytes with alignment mask 3. Only wire numbers are written out.
// A field's type, local place and size are taken from its declaration, so they hold on any target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "smb/ndr/basic_types.h"
#include "smb/ndr/string_types.h"
#include "smb/ndr/type_desc.h"

namespace ndr {

[[nodiscard]] bool walkStructure(ndr_walk_ref& ref);
[[nodiscard]] bool walkUnion(ndr_walk_ref& ref);
[[nodiscard]] bool walkParameters(ndr_walk_ref& ref);
[[nodiscard]] bool walkInterface(ndr_walk_ref& ref);

// One member of the structure or union `whole`.
[[nodiscard]] bool walkRow(const ndr_walk_ref& whole, const Row& row);

constexpr uint8_t kWordAlignment = 3;

template <typename T>
constexpr const ndr_type_desc* typeOf() {
  if constexpr (std::is_same_v<T, uint8_t>) {
    return &_uint8_t;
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return &_uint16_t;
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return &_uint32_t;
  } else if constexpr (std::is_same_v<T, char>) {
    return &_char;
  } else if constexpr (std::is_same_v<T, const char>) {
    return &s_wchar;
  } else {
    return &T::desc;
  }
}

// A row, with what a declaration cannot say added step by step.
class RowBuilder {
 public:
  template <typename Declared>
  static constexpr RowBuilder of(const char* label, LocalField local) {
    RowBuilder builder;
    builder.row_ = {.label = label,
                    .type = typeOf<std::remove_pointer_t<std::remove_extent_t<Declared>>>(),
                    .fixed_count = std::extent_v<Declared>,
                    .local = local};
    if (std::is_pointer_v<Declared>) builder.row_.attrs = kPointer;
    if (std::is_array_v<Declared>) builder.row_.attrs = kFixedArray;
    return builder;
  }

  constexpr RowBuilder& at(uint16_t wireOffset) {
    row_.wire_offset = wireOffset;
    return *this;
  }

  constexpr RowBuilder& countedBy(LocalField count) {
    row_.attrs = (row_.attrs & ~kFixedArray) | kSizeIs;
    row_.governor = count;
    return *this;
  }

  constexpr RowBuilder& selectedBy(LocalField selector) {
    row_.attrs |= kSwitchIs;
    row_.governor = selector;
    return *this;
  }

  constexpr RowBuilder& asReference() {
    row_.attrs = (row_.attrs & ~kPointer) | kReference;
    return *this;
  }

  constexpr RowBuilder& chosenBy(uint32_t selector) {
    row_.selector = selector;
    return *this;
  }

  constexpr RowBuilder& byDefault() {
    row_.is_default = true;
    return *this;
  }

  constexpr RowBuilder& inRequest() {
    row_.in_request = true;
    return *this;
  }

  constexpr RowBuilder& inResponse() {
    row_.in_response = true;
    return *this;
  }

  constexpr operator Row() const { return row_; }

 private:
  Row row_;
};

// The arm of a union for every selector that has none of its own.
constexpr Row kNullArm = RowBuilder::of<char*>("nullptr", {0, sizeof(char*)}).byDefault();

// An operation or header of an interface.
template <typename Block>
constexpr Row choice(auto selector, const char* label) {
  return RowBuilder::of<Block>(label, {0, sizeof(Block)}).chosenBy(uint32_t(selector));
}

// Locally, an interface is the union of its choices.
constexpr ndr_type_desc interfaceOf(const char* name, uint16_t wireSize, Site noArmSite,
                                    std::span<const Row> choices) {
  uint16_t localSize = 0;
  for (const Row& row : choices) localSize = std::max(localSize, row.local.size);
  return {.type_name = name,
          .alignment = kWordAlignment,
          .kind = Kind::Interface,
          .walk = walkInterface,
          .wire_size = wireSize,
          .local_size = localSize,
          .rows = choices,
          .no_arm_site = noArmSite};
}

// Holds the rows of T, in a scope where `Local` is T.
template <typename T>
struct Table;

template <typename T>
constexpr ndr_type_desc describe(const char* name) {
  ndr_type_desc type = Table<T>::kHead;
  type.type_name = name;
  type.local_size = sizeof(T);
  type.rows = Table<T>::kRows;
  return type;
}

constexpr ndr_type_desc structureHead(uint16_t wireSize, uint8_t alignment,
                                      bool (*walk)(ndr_walk_ref&) = walkStructure) {
  return {.alignment = alignment, .kind = Kind::Structure, .walk = walk, .wire_size = wireSize};
}

constexpr ndr_type_desc unionHead(uint16_t wireSize, Site noArmSite) {
  return {.alignment = kWordAlignment,
          .kind = Kind::Union,
          .walk = walkUnion,
          .wire_size = wireSize,
          .no_arm_site = noArmSite};
}

// Parameters have no wire offsets: each is placed at the cursor.
constexpr ndr_type_desc kOperationHead{
    .alignment = kWordAlignment, .kind = Kind::Operation, .walk = walkParameters};

}  // namespace ndr

#define NDR_DESCRIBE(Type, name, head, ...)       \
  template <>                                     \
  struct Table<Type> {                            \
    using Local = Type;                           \
    static constexpr ndr_type_desc kHead = head;  \
    static constexpr Row kRows[] = {__VA_ARGS__}; \
  };                                              \
  constinit const ndr_type_desc Type::desc = describe<Type>(name)

#define NDR_STRUCTURE(Type, wireSize, alignment, ...) \
  NDR_DESCRIBE(Type, "_" #Type, structureHead(wireSize, alignment), __VA_ARGS__)
#define NDR_UNION(Type, name, wireSize, noArmSite, ...) \
  NDR_DESCRIBE(Type, name, unionHead(wireSize, noArmSite), __VA_ARGS__)
#define NDR_OPERATION(Type, ...) NDR_DESCRIBE(Type, "_" #Type, kOperationHead, __VA_ARGS__)

// For a struct that derives from a described one and adds nothing.
#define NDR_SAME_AS(Type, Base) constinit const ndr_type_desc Type::desc = describe<Base>("_" #Type)

#define NDR_FIELD(field) (LocalField{offsetof(Local, field), sizeof(Local::field)})
#define NDR_ROW(field) RowBuilder::of<decltype(Local::field)>(#field, NDR_FIELD(field))
#define NDR_AT(wireOffset, field) NDR_ROW(field).at(wireOffset)
#define NDR_ARM(selector, field) NDR_ROW(field).chosenBy(selector)
#define NDR_IN(field) NDR_ROW(field).inRequest()
#define NDR_OUT(field) NDR_ROW(field).inResponse()
#define NDR_IN_OUT(field) NDR_ROW(field).inRequest().inResponse()
