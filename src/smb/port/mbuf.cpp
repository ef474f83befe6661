/*
 * Manages packets made of linked mbufs: allocating, measuring, trimming, copying, splitting and
 * prepending. Each mbuf has an area of memory and a window of data within it; most operations move
 * the window rather than the bytes. External memory is shared between copies, so the code narrows
 * an mbuf's area wherever bytes outside its data could belong to another. An mbuf owns its
 * successor in the packet and also the next record, and both are freed with it.
 */
#include "smb/port/mbuf.h"

#include <algorithm>
#include <utility>

#include "smb/port/debug_print.h"

namespace smb {
namespace {

// An mbuf with `bytes`, which are part of the data of `source`.
Packet copyOf(const mbuf& source, std::span<uint8_t> bytes) {
  Packet copy = mbuf_alloc_plain();
  if (source.external) {
    copy->external = source.external;
    // The area is narrowed to the data, which leaves the copy no space to append into memory it
    // shares.
    copy->area = copy->data = bytes;
  } else {
    // Internal bytes are copied, and they fit because they came from an mbuf of the same kind.
    std::ranges::copy(bytes, extendData(*copy, bytes.size()).begin());
  }
  return copy;
}

size_t spaceBefore(const mbuf& buffer) {
  return size_t(mbuf_data_pointer(buffer) - buffer.area.data());
}

// Keeps the first `length` bytes. What an external buffer holds beyond them may be a copy's.
void cut(mbuf& buffer, size_t length) {
  mbuf_set_length(buffer, length);
  if (buffer.external) buffer.area = buffer.data;
}

// The mbuf in which `offset` falls, its end included. The offset becomes one into its data.
template <typename Buffer>
Buffer* find(Buffer* buffer, size_t& offset) {
  // With mbufs of 10 and 5 bytes, offset 10 stays in the first as 10, 12 becomes 2 in the second,
  // and 16 gives null.
  for (; buffer && offset > mbuf_length(*buffer); buffer = mbuf_next_in_chain(*buffer)) {
    offset -= mbuf_length(*buffer);
  }
  return buffer;
}

}  // namespace

void mbuf_free_chain(mbuf* chain) {
  // In loops, since a peer decides how long both kinds of chain get.
  while (chain) {
    // Both links are released before the delete, so a destructor finds nothing to follow and the
    // stack does not grow with the chain.
    mbuf* buffer = std::exchange(chain, chain->nextRecord.release());
    while (buffer) delete std::exchange(buffer, buffer->next.release());
  }
}

Packet mbuf_free_one(Packet packet) { return std::move(packet->next); }

Packet mbuf_alloc_plain() { return Packet(new mbuf); }

void mbuf_attach_external(mbuf& buffer, size_t size) {
  using Allocator = primitives::WipingAllocator<uint8_t>;
  buffer.external.reset(Allocator().allocate(size),
                        [size](uint8_t* bytes) { Allocator().deallocate(bytes, size); });
  buffer.area = {buffer.external.get(), size};
  // The data starts empty at the front, so the whole area counts as space after it.
  buffer.data = buffer.area.first(0);
}

Packet mbuf_alloc_for_size(size_t size) {
  Packet chain;
  for (Packet* link = &chain; size > 0; link = &(*link)->next) {
    *link = mbuf_alloc_plain();
    // An external buffer takes all that remains, so the loop ends with it. A size of exactly 2 *
    // kInternalSize still uses two plain mbufs, and a size of zero gives a null packet.
    if (size > 2 * kInternalSize) mbuf_attach_external(**link);
    size -= std::min(size, mbuf_capacity(**link));
  }
  return chain;
}

size_t mbuf_space_after(const mbuf& buffer) {
  return mbuf_capacity(buffer) - spaceBefore(buffer) - mbuf_length(buffer);
}

// Nothing is checked here: the caller keeps the length within the area.
void mbuf_set_length(mbuf& buffer, size_t length) {
  buffer.data = {mbuf_data_pointer(buffer), length};
}

Error mbuf_link_next(mbuf& buffer, Packet next) {
  // A packet that leads to a further record is refused, and it is freed on return, since it was
  // passed by value.
  if (next && mbuf_next_record_of(*next)) return Error::InvalidArgument;
  buffer.next = std::move(next);
  return Error::None;
}

void mbuf_link_record(mbuf& packet, Packet next) { packet.nextRecord = std::move(next); }

// Returns just the added bytes, which are not cleared. The caller makes sure of the space first.
std::span<uint8_t> extendData(mbuf& buffer, size_t size) {
  mbuf_set_length(buffer, mbuf_length(buffer) + size);
  return buffer.data.last(size);
}

mbuf& lastOf(mbuf& packet) {
  mbuf* last = &packet;
  while (last->next) last = mbuf_next_in_chain(*last);
  return *last;
}

size_t mbuf_packet_length(const mbuf* packet) {
  size_t length = 0;
  for (; packet; packet = mbuf_next_in_chain(*packet)) length += mbuf_length(*packet);
  return length;
}

Error mbuf_append_chain(Packet& packet, Packet more) {
  if (packet) return mbuf_link_next(lastOf(*packet), std::move(more));
  packet = std::move(more);
  return Error::None;
}

// A positive count removes bytes from the front, a negative one from the end, and more than the
// packet holds empties it.
void mbuf_trim(mbuf& packet, ptrdiff_t count) {
  const size_t length = mbuf_packet_length(&packet);
  size_t removed = std::min(length, size_t(count < 0 ? -count : count));
  if (count < 0) {
    size_t kept = length - removed;
    // With mbufs of 10 and 5 bytes and a count of -7, 8 bytes are kept: the first mbuf is cut to 8
    // and the second freed.
    mbuf& last = *find(&packet, kept);
    cut(last, kept);
    last.next.reset();
    return;
  }
  // Emptied mbufs stay linked, so the caller's packet remains valid. Removing 12 from 10 and 5
  // leaves 0 and 3.
  for (mbuf* buffer = &packet; removed > 0; buffer = mbuf_next_in_chain(*buffer)) {
    const size_t part = std::min(removed, mbuf_length(*buffer));
    buffer->data = buffer->data.subspan(part);
    removed -= part;
  }
}

Packet mbuf_copy_range(const mbuf& packet, size_t offset, size_t length) {
  const bool toEnd = length == MBUF_COPYALL;
  Packet copy;
  Packet* link = &copy;
  for (const mbuf* source = find(&packet, offset); source; source = mbuf_next_in_chain(*source)) {
    // The offset applies to the first mbuf only; the exchange makes it zero for those that follow.
    const auto rest = source->data.subspan(std::exchange(offset, 0));
    *link = copyOf(*source, rest.first(std::min(length, rest.size())));
    length -= (*link)->data.size();
    // A copy to the end stops at the last mbuf. Any other length must be used up exactly, or the
    // loop runs out and the partial copy is freed.
    if (length == 0 || (toEnd && !source->next)) return copy;
    link = &(*link)->next;
  }
  debugPrint("mbuf_copym_internal: invalid mbuf chain");
  return nullptr;
}

// Leaves the first `offset` bytes in the packet and returns the rest. An offset past the end gives
// null, while one exactly at the end gives an empty mbuf.
Packet mbuf_split_at(mbuf& packet, size_t offset) {
  mbuf* last = find(&packet, offset);
  if (!last) return nullptr;
  // On a boundary between mbufs the rest is simply unlinked, with nothing copied.
  if (offset == mbuf_length(*last) && last->next) return std::move(last->next);

  // The copy is made before the cut, while the bytes are still within the data.
  Packet rest = copyOf(*last, last->data.subspan(offset));
  rest->next = std::move(last->next);
  cut(*last, offset);
  return rest;
}

// On failure the packet is freed and null, so the caller must not go on with it.
bool mbuf_make_contiguous(Packet& packet, size_t length) {
  if (mbuf_length(*packet) >= length) return true;
  if (length > kInternalSize || mbuf_packet_length(packet.get()) < length) {
    packet.reset();
    return false;
  }
  Packet first = mbuf_alloc_plain();
  const auto front = flatten<SecretBytes>(mbuf_copy_range(*packet, 0, length).get());
  std::ranges::copy(front, extendData(*first, length).begin());
  // Safe to trim only now that the bytes are copied out. If they were the whole packet, the next
  // loop frees every mbuf and the new one stands alone.
  mbuf_trim(*packet, ptrdiff_t(length));
  while (packet && mbuf_length(*packet) == 0) packet = mbuf_free_one(std::move(packet));
  first->next = std::move(packet);
  packet = std::move(first);
  return true;
}

std::span<uint8_t> mbuf_make_room_before(Packet& packet, size_t length) {
  // An external buffer may be shared, so its front is never written, even when there is space. The
  // length must fit in a plain mbuf.
  if (packet->external || spaceBefore(*packet) < length) {
    Packet first = mbuf_alloc_plain();
    // The empty window sits at the end of the area, which turns all of it into space before the
    // data.
    first->data = first->area.last(0);
    first->next = std::move(packet);
    packet = std::move(first);
  }
  packet->data = {packet->data.data() - length, mbuf_length(*packet) + length};
  return packet->data.first(length);
}

}  // namespace smb
