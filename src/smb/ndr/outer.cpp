#include "smb/ndr/outer.h"

#include <algorithm>

#include "smb/ndr/engine.h"
#include "smb/ndr/reservation.h"
#include "smb/ndr/string_types.h"

namespace ndr {
namespace {

struct Form {
  const char* label;
  uint32_t headerSize;
  Site memorySite;
  Site modeSite;
};

constexpr uint32_t kCountWord = 0;
constexpr uint32_t kStringOffsetWord = 4;
constexpr uint32_t kActualCountWord = 8;

constexpr Form kValueForm{"FIXED-VALUE", 0, Site::ValueMemory, Site::ValueMode};
constexpr Form kFixedArrayForm{"FIXED-ARRAY", 0, Site::FixedArrayMemory, Site::FixedArrayMode};
constexpr Form kArrayForm{"CONFORMANT-ARRAY", kWordSize, Site::ArrayMemory, Site::ArrayMode};
constexpr Form kConstructForm{"CONFORMANT-CONSTRUCT", kWordSize, Site::ConstructMemory,
                              Site::ConstructMode};
constexpr Form kStringForm{"OUTER-STRING", 3 * kWordSize, Site::StringMemory, Site::StringMode};

bool checkMode(const ndr_walk_ref& ref, Site site) {
  return isReceiving(ref) || isSending(ref) || fail(ref, Failure::BadMode, site);
}

bool open(ndr_walk_ref& outer, const Form& form, uint64_t bodySize) {
  return reserve(outer, form.headerSize + bodySize) && checkMode(outer, form.modeSite);
}

// A sender has its local value already.
bool provideMemory(ndr_walk_ref& outer, const Form& form, uint64_t size) {
  if (!isReceiving(outer)) return true;
  ndr_wire_stream& stream = *outer.owner_stream;
  outer.local_addr = stream.methods->alloc(stream, size, &outer);
  if (!outer.local_addr) return fail(outer, Failure::NoMemory, form.memorySite);
  if (outer.owner_ptr) storePointer(outer.owner_ptr, outer.local_addr);
  return true;
}

ndr_walk_ref bodyOf(const ndr_walk_ref& outer, const Form& form) {
  ndr_walk_ref body =
      partOf(outer, *outer.wire_type, form.label, form.headerSize, outer.local_addr);
  body.elem_count = outer.elem_count;
  return body;
}

bool walkArrayBody(const ndr_walk_ref& outer, const Form& form, uint32_t count) {
  ndr_walk_ref body = bodyOf(outer, form);
  body.attrs = kFixedArray;
  body.fixed_count = count;
  return ndr_walk_inner(body);
}

bool walkFixedValue(ndr_walk_ref& outer) {
  const ndr_type_desc& type = *outer.wire_type;
  if (!open(outer, kValueForm, type.wire_size) ||
      !provideMemory(outer, kValueForm, type.local_size)) {
    return false;
  }
  ndr_walk_ref body = bodyOf(outer, kValueForm);
  return ndr_walk_inner(body);
}

bool walkFixedArray(ndr_walk_ref& outer) {
  const ndr_type_desc& type = *outer.wire_type;
  const uint64_t count = outer.fixed_count;
  return open(outer, kFixedArrayForm, count * type.wire_size) &&
         provideMemory(outer, kFixedArrayForm, count * type.local_size) &&
         walkArrayBody(outer, kFixedArrayForm, outer.fixed_count);
}

bool walkArrayCount(const ndr_walk_ref& outer) {
  if (!isReceiving(outer)) return writeWord(outer, kCountWord, outer.elem_count);
  uint32_t count = 0;
  return readWord(outer, kCountWord, count) &&
         (count == outer.elem_count || fail(outer, Failure::CountMismatch, Site::ArrayCount));
}

bool walkConformantArray(ndr_walk_ref& outer) {
  const ndr_type_desc& type = *outer.wire_type;
  const uint64_t count = outer.elem_count;
  outer.is_construct = false;
  outer.attrs = kPlain;
  // An empty array gets a byte, so that its pointer can be told from a null pointer.
  return open(outer, kArrayForm, count * type.wire_size) && walkArrayCount(outer) &&
         provideMemory(outer, kArrayForm, std::max<uint64_t>(count * type.local_size, 1)) &&
         walkArrayBody(outer, kArrayForm, outer.elem_count);
}

bool reserveConstruct(ndr_walk_ref& outer, uint64_t count) {
  const ndr_type_desc& type = *outer.wire_type;
  return reserve(outer,
                 kConstructForm.headerSize + type.wire_size + count * type.wire_element_size);
}

// A sender learns the count only from the last member, which then overwrites it.
bool walkConstructCount(ndr_walk_ref& outer) {
  if (!isReceiving(outer)) return writeWord(outer, kCountWord, 0);
  const ndr_type_desc& type = *outer.wire_type;
  return readWord(outer, kCountWord, outer.elem_count) &&
         reserveConstruct(outer, outer.elem_count) &&
         provideMemory(outer, kConstructForm,
                       type.local_size + uint64_t{outer.elem_count} * type.local_element_size);
}

bool walkConstruct(ndr_walk_ref& outer) {
  if (!open(outer, kConstructForm, outer.wire_type->wire_size) || !walkConstructCount(outer)) {
    return false;
  }
  outer.is_construct = true;
  outer.attrs = kPlain;
  ndr_walk_ref body = bodyOf(outer, kConstructForm);
  return ndr_walk_inner(body) &&
         ((outer.attrs & kSizeIs) || fail(outer, Failure::ConformanceMissing, Site::ConstructEnd));
}

bool writeStringHeader(ndr_walk_ref& outer) {
  const auto count = countToSend(*outer.wire_type, outer.local_addr);
  if (!count) {
    return fail(outer, Failure::BadString,
                outer.wire_type == &s_wchar ? Site::WideStringLength : Site::StringLength);
  }
  outer.elem_count = *count;
  outer.actual_count = (outer.owner_stream->options & kOmitTerminator) ? *count - 1 : *count;
  return writeWord(outer, kCountWord, outer.elem_count) && writeWord(outer, kStringOffsetWord, 0) &&
         writeWord(outer, kActualCountWord, outer.actual_count);
}

bool readStringHeader(ndr_walk_ref& outer) {
  uint32_t offset = 0;
  if (!readWord(outer, kCountWord, outer.elem_count) ||
      !readWord(outer, kStringOffsetWord, offset) ||
      !readWord(outer, kActualCountWord, outer.actual_count)) {
    return false;
  }
  if (offset != 0) return fail(outer, Failure::StringOffset, Site::StringHeader);
  return outer.actual_count <= outer.elem_count ||
         fail(outer, Failure::BadString, Site::StringHeader);
}

bool walkString(ndr_walk_ref& outer) {
  if (!open(outer, kStringForm, 0)) return false;
  if (!(isReceiving(outer) ? readStringHeader(outer) : writeStringHeader(outer))) return false;

  const ndr_type_desc& type = *outer.wire_type;
  const uint64_t count = outer.actual_count;
  if (!reserve(outer, kStringForm.headerSize + count * type.wire_element_size) ||
      !provideMemory(outer, kStringForm, sizeToReceive(type, outer.actual_count))) {
    return false;
  }
  if (count == 0) return true;

  ndr_walk_ref body = bodyOf(outer, kStringForm);
  body.deferred_attrs = kString;
  body.actual_count = outer.actual_count;
  return ndr_walk_inner(body);
}

bool walkForm(ndr_walk_ref& outer) {
  const ndr_type_desc& type = *outer.wire_type;
  if (type.kind == Kind::Union) return fail(outer, Failure::OuterUnion, Site::OuterUnion);
  switch (outer.deferred_attrs) {
    case kPlain:
      if (type.kind == Kind::String) return walkString(outer);
      return isVarying(type) ? walkConstruct(outer) : walkFixedValue(outer);
    case kSizeIs:
    case kFixedArray:
      if (isVarying(type)) return fail(outer, Failure::ArrayOfVarying, Site::OuterAttributes);
      return outer.deferred_attrs == kSizeIs ? walkConformantArray(outer) : walkFixedArray(outer);
    default:
      return fail(outer, Failure::BadOuterAttributes, Site::OuterAttributes);
  }
}

}  // namespace

bool ndr_walk_outer(ndr_walk_ref& outer) {
  ndr_wire_stream& stream = *outer.owner_stream;
  stream.methods->trace_msg(stream, "--OUTER--", &outer);
  if (!placeAtCursor(outer) || !walkForm(outer)) return false;
  stream.cursor = outer.wire_end;
  return true;
}

bool giveConformance(const ndr_walk_ref& array) {
  ndr_walk_ref* outer = array.owner_stream->queue_current;
  if (!outer || !outer->is_construct) {
    return fail(array, Failure::ConformanceOutsideConstruct, Site::ConformanceOwner);
  }
  if (outer->attrs & kSizeIs) {
    return fail(array, Failure::ConformanceTwice, Site::ConformanceRepeat);
  }
  if (!reserveConstruct(*outer, array.elem_count) || !checkMode(array, Site::ConformanceMode)) {
    return false;
  }

  if (!isReceiving(array)) {
    if (!writeWord(*outer, kCountWord, array.elem_count)) return false;
  } else if (array.elem_count != outer->elem_count) {
    return fail(array, Failure::CountMismatch, Site::ConformanceCount);
  }
  outer->attrs |= kSizeIs;
  outer->elem_count = array.elem_count;
  return true;
}

}  // namespace ndr
