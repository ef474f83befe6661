#include "smb/ndr/engine.h"

#include <new>
#include <optional>
#include <utility>

#include "smb/ndr/basic_types.h"
#include "smb/ndr/outer.h"
#include "smb/ndr/reservation.h"

namespace ndr {
namespace {

constexpr uint32_t kReferentIdStep = 4;

// Puts an outer reference for `origin` behind the queue's tail. Null after a failure.
ndr_walk_ref* enqueue(const ndr_walk_ref& origin) {
  ndr_wire_stream& stream = *origin.owner_stream;
  void* memory = stream.methods->alloc(stream, sizeof(ndr_walk_ref), &origin);
  if (!memory) {
    fail(origin, Failure::NoMemory, Site::Queueing);
    return nullptr;
  }
  auto* outer = new (memory) ndr_walk_ref(origin);
  outer->parent = stream.queue_current;
  outer->local_addr = nullptr;
  outer->owner_ptr = nullptr;
  outer->deferred_attrs = kPlain;
  outer->attrs = kPlain;
  outer->link = std::exchange(*stream.queue_tail, outer);
  stream.queue_tail = &outer->link;
  return outer;
}

// What the local pointer of `ref` leads to: nothing yet, unless we are the sender.
void* takeTarget(const ndr_walk_ref& ref) {
  if (isReceiving(ref)) storePointer(ref.local_addr, nullptr);
  return loadPointer(ref.local_addr);
}

bool queueReferent(const ndr_walk_ref& ref, void* target) {
  ndr_walk_ref* referent = enqueue(ref);
  if (!referent) return false;
  referent->deferred_attrs = ref.attrs & ~(kPointer | kReference);
  referent->owner_ptr = ref.local_addr;
  referent->local_addr = target;
  return true;
}

bool walkPointer(const ndr_walk_ref& ref) {
  ndr_wire_stream& stream = *ref.owner_stream;
  void* target = takeTarget(ref);
  uint32_t id = 0;
  if (target) {
    id = std::exchange(stream.next_referent_id, stream.next_referent_id + kReferentIdStep);
  }

  ndr_walk_ref word = ref;
  word.wire_type = &_uint32_t;
  word.local_addr = &id;
  return _uint32_t.walk(word) && (id == 0 || queueReferent(ref, target));
}

bool walkReference(const ndr_walk_ref& ref) {
  void* target = takeTarget(ref);
  const bool isEmptyArray = (ref.attrs & kSizeIs) && ref.elem_count == 0;
  if (isSending(ref) && !target && !isEmptyArray) {
    return fail(ref, Failure::BadInnerAttributes, Site::Inner);
  }
  return queueReferent(ref, target);
}

Failure innerRefusal(const ndr_walk_ref& ref) {
  const bool isUnion = ref.wire_type->kind == Kind::Union;
  switch (ref.attrs) {
    case kPlain:
      return isUnion ? Failure::UnionWithoutSelector : Failure::None;
    case kSwitchIs:
      return isUnion ? Failure::None : Failure::SelectorWithoutUnion;
    case kSizeIs:
    case kSizeIs | kPointer:
    case kSizeIs | kReference:
    case kFixedArray:
      if (isVarying(*ref.wire_type)) return Failure::ArrayOfVarying;
      [[fallthrough]];
    case kPointer:
    case kReference:
      return isUnion ? Failure::IndirectUnion : Failure::None;
    default:
      return Failure::BadInnerAttributes;
  }
}

// The bytes that a parameter takes ahead of its referents. None after a failure.
std::optional<uint64_t> topLevelSize(const ndr_walk_ref& parameter) {
  const ndr_type_desc& type = *parameter.wire_type;
  const auto refuse = [&](Failure code, Site site) {
    fail(*parameter.owner_stream, code, site);
    return std::nullopt;
  };
  switch (parameter.attrs) {
    case kPlain:
    case kSwitchIs:
      if (type.kind == Kind::String || isVarying(type)) {
        return refuse(Failure::UnsizedAtTop, Site::TopValue);
      }
      return type.wire_size;
    case kSizeIs:
      return refuse(Failure::UnsizedAtTop, Site::TopCount);
    case kPointer:
    case kPointer | kSizeIs:
      return kWordSize;
    case kReference:
    case kReference | kSizeIs:
      return 0;
    case kFixedArray:
      if (isVarying(type)) return refuse(Failure::ArrayOfVarying, Site::TopArray);
      return uint64_t{type.wire_size} * parameter.fixed_count;
    default:
      return refuse(Failure::BadOuterAttributes, Site::TopAttributes);
  }
}

}  // namespace

bool ndr_walk_operation(ndr_walk_ref& ref) {
  return ref.wire_type->kind == Kind::Operation ? ref.wire_type->walk(ref) : ndr_walk_top(ref);
}

bool ndr_walk_top(const ndr_walk_ref& parameter) {
  const auto size = topLevelSize(parameter);
  ndr_walk_ref* outer = size ? enqueue(parameter) : nullptr;
  if (!outer) return false;
  outer->attrs = parameter.attrs;
  outer->local_addr = parameter.local_addr;
  if (!placeAtCursor(*outer) || !reserve(*outer, *size)) return false;

  ndr_wire_stream& stream = *parameter.owner_stream;
  stream.queue_current = outer;
  stream.cursor = outer->wire_end;
  if (!ndr_walk_inner(*outer)) return false;

  // The walk may have extended the reservation.
  stream.cursor = outer->wire_end;
  stream.queue_current = outer->link;
  return ndr_walk_queue(stream);
}

bool ndr_walk_inner(ndr_walk_ref& ref) {
  const Failure refusal = innerRefusal(ref);
  if (refusal != Failure::None) return fail(ref, refusal, Site::Inner);

  const ndr_type_desc& type = *ref.wire_type;
  if (ref.attrs & kPointer) return walkPointer(ref);
  if (ref.attrs & kReference) return walkReference(ref);
  if (ref.attrs & kFixedArray) return walkElements(ref, type, ref.fixed_count);
  if (ref.attrs & kSizeIs) return giveConformance(ref) && walkElements(ref, type, ref.elem_count);
  return type.walk(ref);
}

bool ndr_walk_queue(ndr_wire_stream& stream) {
  for (; stream.queue_current; stream.queue_current = stream.queue_current->link) {
    // What this value points to goes ahead of the referents that are already waiting.
    stream.queue_tail = &stream.queue_current->link;
    if (!ndr_walk_outer(*stream.queue_current)) return false;
  }
  return true;
}

bool walkElement(const ndr_walk_ref& array, const ndr_type_desc& type, uint32_t index,
                 void* local) {
  ndr_walk_ref element = partOf(array, type, kElementLabel, index * type.wire_size, local);
  element.index = index;
  return ndr_walk_inner(element);
}

bool walkElements(const ndr_walk_ref& array, const ndr_type_desc& type, uint32_t count) {
  for (uint32_t index = 0; index < count; ++index) {
    if (!walkElement(array, type, index, localBytes(array) + size_t{index} * type.local_size)) {
      return false;
    }
  }
  return true;
}

}  // namespace ndr
