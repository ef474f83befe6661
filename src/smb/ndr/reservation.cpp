#include "smb/ndr/reservation.h"

#include "smb/ndr/stream.h"
#include "smb/ndr/string_types.h"

namespace ndr {
namespace {

// What reading and writing a word differ in.
struct WordAccess {
  Mode mode;
  Mode opposite;
  Site placeSite;
  Site waySite;
  Site modeSite;
};

constexpr WordAccess kReading{Mode::Unmarshall, Mode::Marshall, Site::ReadWordPlace,
                              Site::ReadWordWay, Site::ReadWordMode};
constexpr WordAccess kWriting{Mode::Marshall, Mode::Unmarshall, Site::WriteWordPlace,
                              Site::WriteWordWay, Site::WriteWordMode};

bool mayAccess(const ndr_walk_ref& outer, uint32_t offset, const WordAccess& access) {
  const ndr_wire_stream& stream = *outer.owner_stream;
  const ndr_walk_ref* current = stream.queue_current;
  const uint64_t start = uint64_t{outer.wire_pos} + offset;
  if (!current || start < current->wire_pos || start + kWordSize > current->wire_end) {
    return fail(outer, Failure::WordOutsideOuter, access.placeSite);
  }
  if (stream.mode == access.opposite) return fail(outer, Failure::WrongWay, access.waySite);
  return stream.mode == access.mode || fail(outer, Failure::BadMode, access.modeSite);
}

bool zero(const ndr_walk_ref& outer, uint32_t offset, uint32_t count) {
  ndr_wire_stream& stream = *outer.owner_stream;
  return stream.methods->pad(stream, offset, count, &outer) ||
         fail(outer, Failure::CannotPad, Site::Padding);
}

bool makeRoom(const ndr_walk_ref& outer, uint64_t end) {
  ndr_wire_stream& stream = *outer.owner_stream;
  switch (stream.mode) {
    case Mode::Marshall:
      return stream.methods->grow(stream, end, &outer) ||
             fail(outer, Failure::CannotGrow, Site::Growth);
    case Mode::Unmarshall:
      return fail(outer, Failure::Truncated, Site::EndOfData);
    default:
      return fail(outer, Failure::BadMode, Site::ReservationMode);
  }
}

uint32_t boundaryOf(const ndr_walk_ref& outer) {
  const bool natural = outer.natural_align && outer.wire_type != &s_wchar;
  return natural ? outer.wire_type->alignment + 1u : kWordSize;
}

}  // namespace

bool placeAtCursor(ndr_walk_ref& outer) {
  ndr_wire_stream& stream = *outer.owner_stream;
  outer.wire_pos = stream.cursor;
  const uint32_t padding = paddingAfter(stream.cursor, boundaryOf(outer));
  if (padding == 0) return true;

  if (!reserve(outer, padding)) return false;
  if (isSending(outer)) {
    if (!zero(outer, stream.cursor, padding)) return false;
  } else if (!isReceiving(outer)) {
    return fail(outer, Failure::BadMode, Site::AlignmentMode);
  }
  stream.cursor += padding;
  outer.wire_pos = stream.cursor;
  return true;
}

bool reserve(ndr_walk_ref& outer, uint64_t size) {
  ndr_wire_stream& stream = *outer.owner_stream;
  const uint64_t end = outer.wire_pos + size;
  if (end > stream.capacity && !makeRoom(outer, end)) return false;

  outer.wire_end = uint32_t(end);
  if (outer.wire_end <= stream.used) return true;
  // Bytes that no member writes must not carry old heap contents, or the last PDU, to the peer.
  if (isSending(outer) && !zero(outer, stream.used, outer.wire_end - stream.used)) return false;
  stream.used = outer.wire_end;
  return true;
}

bool readWord(const ndr_walk_ref& outer, uint32_t offset, uint32_t& value) {
  ndr_wire_stream& stream = *outer.owner_stream;
  return mayAccess(outer, offset, kReading) &&
         stream.methods->get(stream, outer.wire_pos + offset, kWordSize, &value, stream.byte_swap,
                             &outer);
}

bool writeWord(const ndr_walk_ref& outer, uint32_t offset, uint32_t value) {
  ndr_wire_stream& stream = *outer.owner_stream;
  return mayAccess(outer, offset, kWriting) &&
         stream.methods->put(stream, outer.wire_pos + offset, kWordSize, &value, stream.byte_swap,
                             &outer);
}

}  // namespace ndr
